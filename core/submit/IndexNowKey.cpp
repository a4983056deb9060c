/*
 * Handles the main window's IndexNow key buttons and the live check of the key file. Each handler
 * reads the key trimmed from the field through KeyField and stops early when RefuseInvalidKey has
 * shown a message. CheckIndexNowKeyFile makes the GET and turns the outcome into a KeyFileCheck.
 * OnCheckIndexNowKeyFile runs that check on a worker thread while the UI keeps pumping messages.
 */
#include "submit/IndexNowKey.h"

#include <atomic>
#include <memory>
#include <thread>

#include "net/HttpTransaction.h"
#include "platform/Paths.h"
#include "state/MainWindowLayout.h"
#include "state/Program.h"
#include "state/TransactionRecord.h"
#include "submit/CaptureProfile.h"
#include "submit/IndexNow.h"

namespace qv {

namespace {

constexpr int kKeyFileTimeoutSec = 30;

std::string KeyField(Program& program) {
    return TrimWhiteSpace(program.MainForm().Text(ctl::IndexNowKey));
}

// Returns true when the key was refused and a message shown, so callers stop on true. An empty key
// gets a hint to enter or generate one, and any other invalid key gets the rule text.
bool RefuseInvalidKey(Program& program, const std::string& key) {
    if (ValidIndexNowKey(key)) return false;
    program.ui.MessageBox(
        key.empty() ? "Enter an IndexNow key first, or press \"Generate\"." : kIndexNowKeyRule,
        kIndexNowCaption, MessageIcon::Exclamation);
    return true;
}

}  // namespace

void OnGenerateIndexNowKey(Program& program) {
    Form& form = program.MainForm();
    // Confirmation is only asked when the field already holds a valid key; an empty or invalid key
    // is replaced without asking.
    if (ValidIndexNowKey(KeyField(program)) &&
        program.ui.MessageBox(
            "Replace the IndexNow key with a new one?\n\nThe key file on your site must then be "
            "replaced too.",
            kIndexNowCaption, MessageIcon::Question, MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    std::string key = GenerateIndexNowKey();
    // An empty result means no random bytes were available, and the field keeps its old text.
    if (key.empty()) {
        program.ui.MessageBox("No key could be made: the system's random source failed.", kIndexNowCaption,
                              MessageIcon::Stop);
        return;
    }
    form.SetText(ctl::IndexNowKey, key);
}

void OnSaveIndexNowKeyFile(Program& program) {
    const std::string key = KeyField(program);
    if (RefuseInvalidKey(program, key)) return;
    FileDialogRequest request;
    request.save = true;
    request.title = "Save IndexNow Key File";
    request.filter = "Text Files (*.txt)|*.txt||";
    request.defaultExtension = "txt";
    request.initialName = key + ".txt";
    request.overwritePrompt = true;
    auto chosen = program.ui.FileDialog(request);
    if (!chosen) return;
    // The key alone: no line end, as the engines compare the file's text.
    if (!WriteWholeFile(*chosen, key)) {
        program.ui.MessageBox("The key file " + *chosen + " could not be written.", kIndexNowCaption,
                              MessageIcon::Stop);
        return;
    }
    // The URL is empty when the site URL cannot locate the key file, so the message falls back to
    // naming "<key>.txt" at the site root.
    std::string where = IndexNowKeyFileUrl(TrimWhiteSpace(program.MainForm().Text(ctl::Url)), key,
                                           TrimWhiteSpace(program.MainForm().Text(ctl::IndexNowKeyLocation)));
    program.ui.MessageBox("Key file " + *chosen +
                              " written.\n\nUpload it to your site so that it answers at\n" +
                              (where.empty() ? key + ".txt at the root of your site" : where),
                          kIndexNowCaption, MessageIcon::Information);
}

KeyFileCheck CheckIndexNowKeyFile(const std::string& siteUrl, const std::string& key,
                                  const std::string& keyLocation, const std::string& logsDir) {
    const std::string url = IndexNowKeyFileUrl(siteUrl, key, keyLocation);
    if (url.empty())
        return {false, "The site's URL must begin with http:// or https:// to find its key file."};
    auto record = std::make_unique<TransactionRecord>();
    ResetHttpPart(*record);
    record->HTTP_METHOD = "GET";
    record->HTTP_URL = url;
    record->HTTP_READPAGE = 1;
    record->HTTP_TIMEOUT_SEC = kKeyFileTimeoutSec;
    // The check takes no clock parameter, so it runs on the default clock.
    RunHttpTransaction(*record, logsDir, DefaultClock());
    const std::string head = "The key file at " + url + " ";
    // Failures are checked in order: no HTTP answer at all, then any status other than 200, then a
    // body that does not match the key. Only a 200 whose page matches the key is live.
    if (record->HTTP_RC != 1) return {false, head + "could not be read: " + record->HTTP_MESSAGE.str()};
    if (record->HTTP_HTTP_RC != 200)
        return {false, head + "is not live: the site answered with status " +
                           std::to_string(record->HTTP_HTTP_RC) + "."};
    if (!KeyFileMatches(record->HTTP_PAGE.view(), key))
        return {false, head + "is not live: it does not hold the key " + key + "."};
    return {true, head + "is live: it holds the key."};
}

void OnCheckIndexNowKeyFile(Program& program) {
    const std::string key = KeyField(program);
    if (RefuseInvalidKey(program, key)) return;
    Form& form = program.MainForm();
    // The fetch may take its whole time-out: the windows stay live meanwhile.
    KeyFileCheck check;
    // Atomic because the worker sets it while the UI thread polls it.
    std::atomic<bool> done{false};
    // Captures by reference: `check`, `key` and `form` stay valid because the thread is joined
    // before this function returns.
    std::thread fetch([&] {
        check =
            CheckIndexNowKeyFile(TrimWhiteSpace(form.Text(ctl::Url)), key,
                                 TrimWhiteSpace(form.Text(ctl::IndexNowKeyLocation)), program.state.LogsDir);
        done = true;
    });
    // Polls every 20 ms, pumping messages so the windows keep answering during the fetch.
    while (!done) {
        program.ui.PumpMessages();
        program.clock.SleepMs(20);
    }
    // Joining after `done` makes sure the worker has finished writing `check` before it is read.
    fetch.join();
    program.ui.MessageBox(check.text, kIndexNowCaption,
                          check.live ? MessageIcon::Information : MessageIcon::Exclamation);
}

}  // namespace qv
