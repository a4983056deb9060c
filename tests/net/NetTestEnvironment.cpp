// The library is started once for the test program, as main() does for the
// real one, and no proxy from the environment may stand between the tests
// and their servers on 127.0.0.1.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace {

class NetEnvironment : public testing::Environment {
public:
    void SetUp() override {
        for (const char* name :
             {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
        std::signal(SIGPIPE, SIG_IGN);
        curl_global_init(CURL_GLOBAL_ALL);
    }
    void TearDown() override { curl_global_cleanup(); }
};

const testing::Environment* const environment = testing::AddGlobalTestEnvironment(new NetEnvironment);

}  // namespace
