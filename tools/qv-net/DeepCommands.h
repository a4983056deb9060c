#pragma once
// qv-net's commands that show what a deep run will do: the pages it lists
// with their titles, and what a robots.txt allows.
#include <string>
#include <vector>

// crawl URL: one line per page a deep run would list, "URL<tab>title".
// 0 when the start page could be read, 1 otherwise.
int CrawlCommand(const std::vector<std::string>& positional);

// robots ROBOTS_FILE URL: "allowed" or "disallowed" for `agent` (0 either
// way); 1 when the file cannot be read.
int RobotsCommand(const std::vector<std::string>& positional, const std::string& agent);
