// Writes the plain lines of a large site database for the loader benchmark:
// every record with all 33 fields filled and 60 categories.
//   qv-sitedb-gen [RECORDS]   (default 5000) > plain.txt
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char* argv[]) {
    // Non-numeric text parses as 0 and so gets the usage message.
    long records = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 5000;
    if (records <= 0 || records > 1000000) {
        std::fputs("usage: qv-sitedb-gen [RECORDS]\n", stderr);
        return 2;
    }
    static const char* const kTypes[] = {"AW", "CS", "DR", "LA", "LP", "MO", "SE", "WC", "WN"};
    std::string line;
    for (long n = 1; n <= records; ++n) {
        char name[64];
        // The type prefix cycles through the nine codes by n % 9, so record 1 is named
        // "CS:Benchmark Target 000001".
        std::snprintf(name, sizeof name, "%s:Benchmark Target %06ld", kTypes[n % 9], n);
        std::string target = "bench-" + std::to_string(n);
        line = name;
        line += "|" + std::to_string(n);
        line += "|http://127.0.0.1:8642/submit/" + target;
        // Odd records use POST and even ones GET, so the load exercises both.
        line += n % 2 ? "|POST" : "|GET";
        line += "|keywords :";
        // Adds 26 placeholder fields, form_field_5 to form_field_30.
        for (int i = 5; i <= 30; ++i) line += "|form_field_" + std::to_string(i);
        line += "|http://127.0.0.1:8642/form/" + target;
        line += "|http://127.0.0.1:8642/search?q=";
        line += "|?source=benchmark&record=" + std::to_string(n);
        line += "|[COMPLEX]|category";
        // Each record gets 60 categories, and the line ends with a NULL field.
        for (int c = 1; c <= 60; ++c) line += "|Benchmark Category Number " + std::to_string(c);
        line += "|NULL\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    return 0;
}
