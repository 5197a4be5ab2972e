/*
 * Keeps the help text as one HTML page and shows it in a single non-modal window that later calls
 * reuse. showHelp builds the window when none exists, then scrolls to the anchor made from the
 * context number. That number ties three places together: the anchor in the page, the helpContext
 * property set on a control, and the value the caller passes in.
 */
#include "filecopy/HelpPage.h"

#include <QDialog>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace eoxfer {

namespace {

// One topic per help context of the forms.
constexpr const char* Page = R"(<html><body>
<h2>Copying files with EOXfer</h2>
<p>EOXfer signs on to a storage manager, lists the performance data, VSET data, VSET name and activity-log files
of the year and month chosen at login, and copies the selected files into a local folder under the names the
report program reads.</p>
<h3><a name="topic14">Data source</a></h3>
<p>The console data source, or the name of the storage manager (at most 6 characters) when no data source is
configured.</p>
<h3><a name="topic2">Account</a></h3><p>An account of the storage manager with access to the files.</p>
<h3><a name="topic3">Password</a></h3><p>The account's password. It is kept only until the sign-on.</p>
<h3><a name="topic4">Include Activity Log Files</a></h3><p>Lists the activity-log files of the year too.</p>
<h3><a name="topic5">Year</a></h3><p>The year of the files; "All" lists every year and month.</p>
<h3><a name="topic6">Month</a></h3><p>The month of the performance and VSET data files.</p>
<h3><a name="topic7">Login</a></h3><p>Signs on and lists the files.</p>
<h3><a name="topic8">Drive</a></h3><p>The mounted file system that holds the destination folder.</p>
<h3><a name="topic9">File Prefix</a></h3>
<p>One to four characters put before every local file name, for example "qn" for qn0404.PDF.</p>
<h3><a name="topic10">Folder</a></h3><p>The folder the files are copied into.</p>
<h3><a name="topic11">Files with prefix</a></h3><p>The files of the folder that begin with the prefix.</p>
<h3><a name="topic12">Files on the QN</a></h3>
<p>The storage manager's files that met the selection. Select one or more, then copy them with Copy File or by
dragging them onto the folder's file list.</p>
<h3><a name="topic13">Copy File</a></h3>
<p>Copies the selected files one at a time. A file that exists already is overwritten only when you say so; Yes To
All and No To All hold until the program ends. A file is replaced only once its copy is complete.</p>
</body></html>)";

} // namespace

void showHelp(QWidget* parent, int context)
{
    // Closing the window deletes it, which sets this guarded pointer to null, so the next call
    // builds a new window instead of touching freed memory. While the window lives it keeps its
    // first parent, and another parent argument has no effect.
    static QPointer<QDialog> window;
    if (!window) {
        window = new QDialog(parent);
        window->setObjectName(QStringLiteral("frmHelp"));
        window->setWindowTitle(QStringLiteral("EOXfer Help"));
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(window);
        auto* browser = new QTextBrowser(window);
        browser->setObjectName(QStringLiteral("helpText"));
        browser->setHtml(QString::fromUtf8(Page));
        layout->addWidget(browser);
        window->resize(520, 480);
    }
    // Only the window pointer outlives a call, so the browser is found again by its object name,
    // which must match the one set above.
    auto* browser = window->findChild<QTextBrowser*>(QStringLiteral("helpText"));
    // Context 9 scrolls to topic9, the File Prefix heading. Zero or a negative number takes the
    // other branch, which brings a reused window back to its top.
    if (context > 0)
        browser->scrollToAnchor(QStringLiteral("topic") + QString::number(context));
    else
        browser->moveCursor(QTextCursor::Start);
    window->show();
    window->raise();
}

} // namespace eoxfer
