#pragma once
// The two sides of the practice server; each serves one connection.
#include <cstdint>
#include <string>

#include "PracticeCommon.h"
#include "PracticeIndexNow.h"

namespace practice {

struct HttpSettings {
    uint16_t port = 8642;                  // the port this server answers on, for redirects
    int64_t slowMs = 120000;               // how long the slow targets keep the client waiting
    std::string scheme = "http";           // how this side is reached: "http" or "https"
    uint16_t httpsPort = 0;                // the https side, for the redirect from http to https
    IndexNowEndpoint* indexNow = nullptr;  // "/indexnow" and the key files
};

void ServeHttp(Connection& connection, const HttpSettings& settings, Recorder& recorder, StopSignal& stop);
void ServeSmtp(Connection& connection, Recorder& recorder);

}  // namespace practice
