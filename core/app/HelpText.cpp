/*
 * Holds the Markdown user guide as one string and shows it in a single modeless help window.
 * UserGuideText builds the string once, and CHelpDlg puts it into its Guide control when
 * constructed. HelpWindow keeps one CHelpDlg for the whole process. OpenHelpWindow sets that
 * window's Section control and then closes and reopens it, while CloseHelpWindow only closes it.
 */
#include "app/HelpText.h"

#include "state/MainWindowLayout.h"
#include "state/Program.h"
#include "ui/Ui.h"

namespace qv {

namespace {

// The GUIDE raw-string delimiter lets the text hold quotes, backticks, backslashes and parentheses
// as typed. The text starts at the '#' of its first heading and ends with the newline before the
// closing delimiter. Its headings are the sections OpenHelpWindow can open at, so renaming one
// means changing the text any caller passes. Some statements mirror the code and must follow it:
// the 78-character cut is kMaxConfigValue, spider.cfg is kConfigFileName, and the Configure labels
// quoted here are the texts OnInitDialog sets.
const char* const kGuide = R"GUIDE(# Quorvantix user guide

Quorvantix promotes one web site at a time. You describe the site once, in a
*profile*: its address, title, description, keywords, your contact data and
the categories it belongs to. You pick target sites from the site database:
search engines, directories, "What's New" and "What's Cool" pages, link
pages, list announcements, media outlets, classifieds and award sites. The
program then submits the profile to every chosen target by itself, up to
thirty at a time, by web form or by e-mail, and writes logs and a report of
what happened.

The program works in the folder it is started in. There it reads its data
files (`sites.enc`, `messages.cat`, `sysconfig.qvs`, `SImage.qvb`,
`icon.ico`), keeps its settings in `spider.cfg`, and writes its logs into the
folders `LOGS` and `ERRORS`.

## The main window

The buttons on the right are always there:

- **Exit** closes the program (it asks first, and refuses while a submission
  is running: press *ABORT* in the submission window first).
- **Help** opens this guide. It stays open beside the main window.
- **Deep Submission**, **Optimize** and **Batch Submission**: the three
  further ways of working, described below.
- **Configure** opens the settings: connection speed, which kinds of site
  are offered, your own mail server and a proxy.
- The field at the bottom shows what the program is doing: *READY*,
  *BUSY* while a submission is prepared and running, *IDLE* afterwards.

The **Help** menu at the top holds this guide and the *About* box with the
distributor's name and contacts.

The tabs lead to seven pages:

1. **Welcome**: the product, version and distributor.
2. **Personal**: who you are and which browser you use.
3. **Contact**: the site's address and the contact data of its owner.
4. **Keywords**: the site's title, description and sixteen keywords.
5. **Sites**: the targets to submit to.
6. **Categories**: the category each target should file the site under,
   saving and loading profiles, and **Build + GO!**.
7. **Keyword check**: how a search site answers one keyword.

## First steps: your personal settings

On the **Personal** page enter your first, middle and last name and your
e-mail address, and choose your browser:

- *Internet Explorer* stands for your desktop's default browser (the program
  named by `$BROWSER`, otherwise `xdg-open`).
- *Netscape Navigator* stands for Firefox (`firefox` or `firefox-esr`).

Press the page's save button. The settings are written to `spider.cfg` and
the program confirms with "New Configuration Written!". Your e-mail address
is the sender of every mail the program sends for you. Each setting is kept
to 78 characters; a longer one is cut there.

## Filling in a profile

**Contact page.** The *URL* is the address of the site you promote,
including `http://`. Then the owner's first and last name, e-mail address,
company, street address (two lines), city, state or province, postal code,
phone and fax numbers.

**Keywords page.** The *web site title* and a *description* of a few
sentences (type it as one paragraph; line breaks you type yourself are
kept). Then up to sixteen keywords: put the most important one in the top
left field and the least important one bottom right. Many targets take only
the first few.

Before a submission the program insists on these fields: at least one
chosen site, the URL, the first keyword, first and last name, e-mail
address, web site title, company name and phone number. Every missing one is
named in its own message.

**Saving and loading.** On the **Categories** page, *Save Profile* writes
everything, including the chosen sites and their categories, to a profile
file (`*.qv2`); *Load Profile* reads one back. Keep one profile per site.

## Choosing target sites

The **Sites** page has two lists: on the left the available targets, on the
right the ones chosen for the next submission.

- Select one or more names (Ctrl and Shift select several) and press
  *Add Selected*, or double-click a name.
- *Add All* chooses every available target except those whose name contains
  `ONLY`: these sites ask to be chosen one by one.
- *Remove Selected* (or a double-click on the right) and *Remove All* put
  names back.

Which kinds of target are offered at all is set in **Configure** under
*Display Only ...*: untick a kind (say, *Classifieds*) and its sites leave
the lists. Saving the Configure dialog rebuilds the lists and empties the
chosen list. The window title then tells how many sites are available.

## Categories

Many directories file a site under a category. The **Categories** page lists
the chosen sites that offer a choice on the left; click one and its
categories appear on the right; click the category you want.

For sites you leave alone, **smart match** picks a category that fits your
keywords. When you press *Build + GO!* the program asks whether smart match
may fall back to a site's first category (usually *Business*) when nothing
fits. If you say no and nothing fits, a small window asks you to choose the
category yourself, to leave that site out (*Remove Site*), or to stop the
preparation (*Cancel Submission*); its *HELP!* button opens this section.
A category you pick by hand, here, on the Categories page or stored in a
profile you load, always stands: smart match and the first-category
fallback decide only for the sites you left alone.

Tick **ADULT** only when the site has adult content.

## Running a submission

Press **Build + GO!** on the Categories page. The program checks the
profile, prepares each chosen site, and opens the **Submission Thread
Window**: one line for each target being worked on, the counts of sites to
go, good and failed, the success rate, the running time and a progress bar.
*Pause* holds the run, *ABORT* ends it early. The connection speed chosen
in **Configure** decides how many targets are worked on at once: 10, 15 or
30.

When the run is over:

- The **submission log** is turned into a **report**: it opens with a
  summary of the profile and lists every target with its result, the
  successful ones first and then the failed ones.
- If targets failed, their names are saved as a **failure profile** in
  `ERRORS`, so that you can load it and submit just those again later.
- If targets failed, the program asks *"Errors were found during
  submission. Do you want to display the error log?"*. **YES!** opens the
  error log in your browser; **Nope, not now.** skips it; **Mail ErrorLog to
  Tech Support** sends the log to the distributor's support mailbox through
  the mail server and tells you whether it went.

## Reading the logs and the report

Each run writes, named after the site's address and the run's month, day,
hour and minute (for example `www.example.com-10101530.HTM`):

- `LOGS/<name>.HTM`: the submission log, rewritten into the report at the
  end of the run. Open it in any browser.
- `ERRORS/<name>.HTM`: the error log, one entry per failed target saying
  what went wrong (no answer, a server error, a refused mail...). Each
  failed row of the report links to it.
- `ERRORS/<name>.qv2`: the failure profile.

With the command-line options below the program also writes trace files
into `LOGS`: `DEBUG.WRI` (the run step by step), `SPDRLOG.WRI` (every site
record as it was loaded), `HTMLDUMP.WRI` (what the targets answered) and
`SiteErr.wri` (sites that could not be prepared). `DEBUG.WRI` and
`SPDRLOG.WRI` of the previous start are deleted at each start.

## Configure

- **Choose Connection Speed:** *< 28.8 kbps*, *28.8 to 128 kbps* or
  *> 128 kbps*: how many targets are worked on at once.
- **Display Only ...**: the kinds of target offered on the Sites page.
- **Custom SMTP**: tick it and enter a mail server (`host` or `host:port`)
  to send the e-mail submissions through your own server instead of the
  distributor's.
- **Proxy Server** and **Port:** are stored with your settings; the program
  itself uses the system's proxy settings.

*Save* keeps the settings in `spider.cfg`; closing the window keeps the old
ones.

## Keyword check

On the **Keyword check** page choose a search site from the list, type a
keyword (or a few words) and press **Check**. Your browser opens that site's
search for the keyword, so you can see where your site stands. The keyword
goes to the site exactly as you typed it. If the browser chosen on the
Personal page cannot be found, the program says "Could Not Find" and the
browser's name.

## Deep submission, batch submission and page mirrors

- **Deep Submission**: press the button down to submit the pages of your own
  site one by one instead of only its start page. You choose which kinds of
  page count (`.htm`, `.asp`, ...); *Build + GO!* then crawls the site from
  the profile's URL (minding the site's `robots.txt` and sitemap), lets you
  check the list of pages found, and submits each page with its own title.
  In the list, *Remove Selected* drops the selected lines; *Add* lists a page
  you name (leave the title empty to have it fetched). *ABORT* in the
  submission window ends the whole deep submission after that page.
- **Batch Submission**: put several saved profiles into a list and submit
  them one after another without questions (see below).
- **Optimize**: writes five numbered copies of one HTML page beside it
  (`index01.htm` to `index05.htm`) for you to upload (see below). Some
  search engines treat such mirror pages as spam: the program warns you
  first.

## Batch submission

*Batch Submission* opens the *Batch Processing* window. *Add Profile to
List* adds a saved profile (`*.qv2`); the list shows each file name once, in
alphabetical order. Two profiles of the same name from different folders,
or one profile added twice, share a line and are both submitted, in the
order you added them. Names are compared exactly: `Shop.qv2` and
`shop.qv2` are two lines. *Remove From List* takes away the line with the
focus and every profile behind it.

The button at the bottom right says *Show Errors After Batch*: when the
batch is over, the error logs of the profiles that had failures are listed
for you to view. Press it to make it read *DO NOT Show Errors After Batch*;
the error logs then simply stay in `ERRORS`.

*Save Batch Session* keeps the list and that choice in a batch file
(`*.spb`); *Load Batch Session* replaces the list with a saved one. A file
whose first line is neither `NOERROR` nor `ERROR` is not a batch file: the
program says so, naming the file, and the list stays as it was.

*Go* submits the profiles in the order of the list; *Cancel* submits
nothing. Each profile is loaded into the main window and submitted as
*Build + GO!* would, without questions; a profile that cannot be loaded is
reported and passed over. A profile saved with *Deep Submission* pressed
down runs a deep submission with its own checklist and error review.
Everything is recorded in a batch log, `LOGS/BatchLog-MMDDHHMM.HTM` (month,
day, hour and minute of the start): for each profile its path, URL and
links to its submission and error logs, and at the end the total time.
Batches started within the same minute share one batch log, one page after
the other.

## Page mirrors

Press *Optimize* down. After the warning, *Yes* lets you choose an HTML
page; five copies are written beside it, numbered before the last dot of
the file name (`index.htm` gives `index01.htm` to `index05.htm`; a name
without a dot gets the number at its end, `index01`). A copy that exists
already is never replaced, so running it twice writes nothing new. Each
line of the copies ends with CR LF. *No* lets the button up again; after a
run it stays down, and the next click only lets it up.

## Practising on your own machine: `qv-practice`

The site database shipped with the program points at practice targets on
your own machine, so you can watch a whole run without touching the
internet. Start the practice server in a terminal; it is built beside the
program (in a build from source, `build/qv-practice`):

    build/qv-practice

It answers web forms on `127.0.0.1:8642` (some accept, some fail, some
redirect or dawdle, as real targets do), runs a keyword search for the
keyword check, and accepts mail on `127.0.0.1:2525`, the distributor's mail
server of this demo. Everything it receives is recorded in
`practice-log.txt` in the folder it was started in. Then fill in a profile, choose some *Practice* sites,
press *Build + GO!*, and compare the report with what the server recorded.
Stop the server with Ctrl+C.

## Command-line options

Options are written exactly as shown, in capitals; several may be given.

| option | effect |
|---|---|
| `/VERBOSE`, `/TEST` | sites that cannot be prepared are noted in `LOGS/SiteErr.wri` |
| `/LOG` | the run trace `LOGS/DEBUG.WRI` |
| `/SITELOG` | `DEBUG.WRI` plus site-level lines and `LOGS/SPDRLOG.WRI` |
| `/FULL` | `DEBUG.WRI`, site-level lines and detailed, time-stamped steps |
| `/HTML` | the targets' answers in `LOGS/HTMLDUMP.WRI` |
| `/WILDFIRE` | `/SITELOG` and `/HTML` together |
| `/PROFILE=<file>` | the unattended run (below) |
| `/BATCH=<file>` | the unattended batch (below) |

## The unattended run

    quorvantix /PROFILE=/home/me/sites/example.qv2

submits that saved profile to its chosen sites without asking anything and
then ends. Quote a path that holds blanks as one argument. The run needs no
display: without one the program draws its windows off screen. Every message
it would show is written to standard error instead and takes its default
answer. At the end it prints one line with the number of sites, how many
went well and how many failed, and the path of the submission log. It exits
with 0 when a run took place and with 1 when the profile could not be loaded
or the checks refused it. The logs, report and failure profile are written
as for any run, so the run can be scheduled (for example with `cron`) and
checked afterwards.

## The unattended batch

    quorvantix /BATCH=/home/me/sites/weekly.spb

loads the batch file and submits its profiles one after another, in the
order the batch window would, in the same way as the unattended run: no
display needed, messages on standard error with their default answers, and
no error review at the end. A profile that cannot be loaded is named on
standard error and the batch goes on. The program prints one line per
profile (its path and the sites, good and failed, or why it was not
submitted) and one for the batch: `P profiles, N sites, G good, F failed;
batch log PATH`. It exits with 0 when the batch ran and with 1 when the
batch file could not be read or is not a batch file. Given together with
`/PROFILE=`, the batch is what runs.
)GUIDE";

}  // namespace

// The function-local static is built from kGuide on the first call only, and C++11 makes that
// initialisation thread-safe. It lives until exit, so the returned reference stays valid for every
// caller.
const std::string& UserGuideText() {
    static const std::string guide = kGuide;
    return guide;
}

// The guide is copied into the Guide control here. HelpWindow makes a single instance, so this
// happens once per process. The Section control is not set here; OpenHelpWindow fills it before
// each showing.
CHelpDlg::CHelpDlg() {
    Form& form = GetForm();
    form.SetCaption("Quorvantix Help");
    form.SetText(help_ctl::Guide, UserGuideText());
    form.SetText(help_ctl::Close, "Close");
}

// Ids other than Close are dropped without reaching DialogModel::OnCommand. Close is IDCANCEL, so
// the window's close box and the Close button take this same path.
void CHelpDlg::OnCommand(int id) {
    if (id == help_ctl::Close) EndDialog(IDCANCEL);
}

namespace {
// One help window per process, like the one main window it belongs to.
CHelpDlg& HelpWindow() {
    // Constructed on first use, from either OpenHelpWindow or CloseHelpWindow, and destroyed at
    // program exit. The same object serves every opening, so its Form keeps the Section written by
    // the last call.
    static CHelpDlg help;
    return help;
}
}  // namespace

// The section is written before the window is reopened, so the fresh view opens at it. The default
// empty string sends the view back to the top instead of keeping the previous section.
void OpenHelpWindow(Ui& ui, const std::string& section) {
    CHelpDlg& help = HelpWindow();
    help.GetForm().SetText(help_ctl::Section, section);
    // A fresh view each time: an open one comes back to the front, a closed
    // one is shown again.
    ui.CloseModeless(help);
    ui.OpenModeless(help);
}

// Opens at the top of the guide, with the default empty section. The main window's Help command
// reaches the guide this way.
void OpenHelpWindow(Program& program) {
    OpenHelpWindow(program.ui);
}

// Uses the same process-wide window, which is constructed first if help was never opened.
void CloseHelpWindow(Ui& ui) {
    ui.CloseModeless(HelpWindow());
}

}  // namespace qv
