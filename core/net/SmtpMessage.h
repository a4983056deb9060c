#pragma once
// One mail: sender, subject, body and the recipients in the order added.
#include <string>
#include <utility>
#include <vector>

#include "platform/Clock.h"

namespace qv {

class CSmtpMessage {
public:
    CSmtpMessage() = default;
    virtual ~CSmtpMessage() = default;

    bool AddRecipient(const std::string& address, const std::string& name = "");
    // False, touching nothing, when the index is out of range.
    bool RecipientAt(int index, std::string& address, std::string& name) const;
    int RecipientCount() const { return static_cast<int>(recipients_.size()); }

    std::string From;
    std::string Subject;
    std::string Header;  // composed by CSmtpConnection::PrepareHeader
    TimePoint Date{};    // set by PrepareHeader
    std::string Body;    // lines end in "\r\n"

private:
    std::vector<std::pair<std::string, std::string>> recipients_;
};

}  // namespace qv
