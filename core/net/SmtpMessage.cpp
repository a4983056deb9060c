/*
 * Keeps recipients as address and name pairs in the order they were added. Duplicates and empty
 * strings are kept, and AddRecipient always returns true.
 */
#include "net/SmtpMessage.h"

namespace qv {

bool CSmtpMessage::AddRecipient(const std::string& address, const std::string& name) {
    recipients_.emplace_back(address, name);
    return true;
}

bool CSmtpMessage::RecipientAt(int index, std::string& address, std::string& name) const {
    if (index < 0 || index >= RecipientCount()) return false;
    address = recipients_[static_cast<std::size_t>(index)].first;
    name = recipients_[static_cast<std::size_t>(index)].second;
    return true;
}

}  // namespace qv
