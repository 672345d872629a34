// CSV export driven through the main window's own dialogs: the bytes of a filtered list, the
// file name rule, the overwrite question, values that need quoting, and a disk that fills up.
#include "app/lanseeker_dlg.h"
#include "app/lanseeker_template.h"
#include "base/wide_text.h"
#include "controls/dialog_template.h"
#include "controls/my_list_ctrl.h"
#include "core/control.h"
#include "gui_test_main.h"
#include "modal_watch.h"
#include "tests/support/modal_script.h"
#include "tests/support/reported_device.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#include <sched.h>
#include <sys/mount.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Compared field by field with what a CModalScript records (text, caption and m_nType), so a
// change to any of the three fails every test that expects it.
const SHOWN_MESSAGE_T kSucceeded{u"Exporting succeeded.", u"Export", 0};
// Its type value differs from kSucceeded's, and the comparison includes it, so the buttons offered
// are part of what the tests check.
const SHOWN_MESSAGE_T kOverwriteQuestion{
    u"This file already exists, are you sure you want to cover it?", u"Confirmation", 4};

// Returns "<missing>" when the file cannot be opened, so an absent file fails a byte comparison
// with a readable value instead of matching an expected empty file.
std::string ReadBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll().toStdString();
}

// A failed ASSERT_TRUE here ends only this helper; the calling test goes on, and its own later
// checks then fail on the missing file.
void WriteBytes(const QString& path, const std::string& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// Each test gets a new window and a new temporary folder; the device list lives in the CControl
// singleton, so it is emptied before and after each test to keep one test's devices out of the
// next.
class ExportTest : public testing::Test {
protected:
    // Runs once, before the first test of the suite, so the attribute holds for every dialog
    // opened later.
    static void SetUpTestSuite()
    {
        EnsureApplication();
        // The test answers Qt's own file dialog; a desktop's dialog could not be driven.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    }

    void SetUp() override
    {
        // Cleared before the window is built, so the window never starts from devices reported by
        // an earlier test.
        CControl::GetInstance()->ClearDeviceList();
        window = std::make_unique<CLanSeekerDlg>();
        window->InitWindow();
        window->show();
        // isValid is false when the temporary folder could not be created; every test writes
        // there, so the test stops at once.
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override { CControl::GetInstance()->ClearDeviceList(); }

    static void Report(std::u16string_view ip, std::u16string_view mac, std::u16string_view model,
        std::u16string_view room, std::u16string_view firmware)
    {
        ReportTestDevice(ip, mac, model, room, firmware);
    }

    // Two of the models share "ASTER" for the search test, and the third device has an empty room
    // so the quoting of an empty field shows; the rows appear only after UpdateDeviceList.
    void ReportThreeDevices()
    {
        Report(u"198.18.1.1", u"025E00000A01", u"ASTER DOOR", u"101", u"114.2.0.7");
        Report(u"198.18.1.2", u"025E00000A02", u"BERYL PANEL", u"102", u"120.30.10.114");
        Report(u"198.18.1.3", u"025E00000A03", u"ASTER GATE", u"", u"130.1.0.2");
        window->UpdateDeviceList();
    }

    // The text is set, the search runs, then the list is rebuilt; without the last step the rows
    // would not yet reflect the filter.
    void Search(const QString& text)
    {
        GetDlgItemAs<QLineEdit>(window.get(), IDC_EDIT_SEARCH)->setText(text);
        window->OnBnClickedButtonSearch();
        window->UpdateDeviceList();
    }

    // Runs the export with `script` answering its dialogs; fails when a dialog was not scripted.
    void Export(CModalScript& script)
    {
        // The checks below read the script afterwards, so an answer left unused and an unscripted
        // dialog are both reported, and the test is not stopped at the first of them.
        window->OnBnClickedButtonExport();
        EXPECT_TRUE(script.Finished()) << "a scripted dialog never came";
        EXPECT_EQ(script.m_nUnscripted, 0) << "an unexpected dialog came";
    }

    // Only builds a path inside the temporary folder; the file need not exist.
    QString Path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }

    std::unique_ptr<CLanSeekerDlg> window;
    // A fresh folder per test, so the file counts taken in it see only what that test wrote.
    QTemporaryDir folder;
};

// Only a message is scripted, so a file dialog here would count as unscripted and fail the check
// in Export.
TEST_F(ExportTest, EmptyListSaysSoWithoutAFileDialog)
{
    CModalScript script;
    script.AnswerMessage(true);
    Export(script);
    ASSERT_EQ(script.m_shown.size(), 1u);
    EXPECT_EQ(script.m_shown[0], (SHOWN_MESSAGE_T{u"No online devices.", u"Export Error", 0}));
}

// The lowercase query matches both ASTER models. IDs restart at 1 in the filtered list, so the
// third reported device is written as 2. Lines end in CRLF, the ID is unquoted, and the empty room
// is written as "".
TEST_F(ExportTest, FilteredListIsWrittenExactlyAndNumberedFromOne)
{
    ReportThreeDevices();
    Search(QStringLiteral("aster"));
    ASSERT_EQ(window->DeviceList()->GetItemCount(), 2);

    CModalScript script;
    // ChooseFile returns the script, so answers chain in the order the dialogs are expected; the
    // name has no extension and is written as devices.csv.
    script.ChooseFile(Path("devices")).AnswerMessage(true);
    Export(script);
    ASSERT_EQ(script.m_shown.size(), 1u);
    EXPECT_EQ(script.m_shown[0], kSucceeded);
    EXPECT_EQ(ReadBytes(Path("devices.csv")),
        "ID,\"IP\",\"MAC\",\"MODEL\",\"ROOM\",\"FIRMWARE\"\r\n"
        "1,\"198.18.1.1\",\"025E00000A01\",\"ASTER DOOR\",\"101\",\"114.2.0.7\"\r\n"
        "2,\"198.18.1.3\",\"025E00000A03\",\"ASTER GATE\",\"\",\"130.1.0.2\"\r\n");
}

// The extension test ignores case ("upper.CSV" and "mixed.cSv" are kept), and ".txt" is not taken
// as an ending, so it gets ".csv" added.
TEST_F(ExportTest, CsvIsAppendedUnlessTheNameEndsInCsv)
{
    ReportThreeDevices();
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain.csv"},
        {"list.txt", "list.txt.csv"},
        {"upper.CSV", "upper.CSV"},
        {"mixed.cSv", "mixed.cSv"},
    };
    for (const auto& [chosen, written] : cases) {
        SCOPED_TRACE(chosen);
        CModalScript script;
        script.ChooseFile(Path(chosen)).AnswerMessage(true);
        Export(script);
        EXPECT_TRUE(QFile::exists(Path(written)));
        // When the written name differs from the chosen one, the chosen name itself must not exist
        // as well.
        EXPECT_FALSE(QString::fromLatin1(chosen) != QString::fromLatin1(written) && QFile::exists(Path(chosen)));
    }
    // Four exports to four new names leave exactly four files: nothing was overwritten and nothing
    // else was left in the folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 4);
}

TEST_F(ExportTest, CancelledFileDialogWritesNothingAndSaysNothing)
{
    ReportThreeDevices();
    CModalScript script;
    // An empty path stands for cancelling the file dialog.
    script.ChooseFile({});
    Export(script);
    EXPECT_TRUE(script.m_shown.empty());
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

// The save dialog is a window of its own: its Enter saves and its Escape cancels, and neither
// reaches the main window's Enter (Search) behind it.
TEST_F(ExportTest, SaveDialogKeepsItsOwnEnterAndEscape)
{
    struct KeyCase {
        const char* name;
        int key;
        bool written;
    };
    const KeyCase cases[] = {
        {"enter.csv", Qt::Key_Return, true},
        {"escape.csv", Qt::Key_Escape, false},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReportThreeDevices();
        std::vector<SHOWN_MESSAGE_T> shown;
        std::optional<ModalWatch> messageWatch;
        bool fileDialogClosed = false;
        // Anything other than Qt's own file dialog is closed, so the export cannot wait forever on
        // a dialog the test does not know.
        ModalWatch fileWatch([&](QWidget* modal) {
            auto* files = qobject_cast<QFileDialog*>(modal);
            // "fileNameEdit" is looked up among the dialog's children, which works only because
            // SetUpTestSuite turned native dialogs off.
            auto* nameEdit = files != nullptr ? files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
            if (nameEdit == nullptr) {
                modal->close();
                return;
            }
            nameEdit->setFocus();
            nameEdit->setText(Path(c.name));
            QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
            // sendEvent delivers the key synchronously, so isVisible on the next line already
            // shows whether the key ended the dialog.
            QCoreApplication::sendEvent(nameEdit, &press);
            fileDialogClosed = !files->isVisible();
            // Armed from inside the file dialog's callback, before that dialog returns, so it is
            // in place for the message the export shows next.
            messageWatch.emplace(
                [&shown](QWidget* message) {
                    if (auto* dlg = qobject_cast<CMessageDlgBase*>(message))
                        shown.push_back({dlg->m_strText, dlg->m_strCaption, dlg->m_nType});
                    message->close();
                },
                1000);
            // A key that did not end the dialog leaves it open; it is closed here so the export
            // returns and the other checks can still run.
            if (!fileDialogClosed)
                files->close();
        });
        window->OnBnClickedButtonExport();
        EXPECT_TRUE(fileWatch.Acted());
        EXPECT_TRUE(fileDialogClosed) << "the key did not end the save dialog";
        EXPECT_EQ(QFile::exists(Path(c.name)), c.written);
        // Three rows after the export show that the key did not run Search on the main window
        // behind the dialog.
        EXPECT_EQ(window->DeviceList()->GetItemCount(), 3) << "the key ran Search behind the dialog";
        EXPECT_EQ(shown, c.written ? std::vector<SHOWN_MESSAGE_T>{kSucceeded} : std::vector<SHOWN_MESSAGE_T>{});
    }
}

TEST_F(ExportTest, DialogSuggestsADatedNameInDocumentsAndThenTheLastFolder)
{
    // A home of the test's own, with and without a documents folder.
    const QByteArray oldHome = qgetenv("HOME");
    // HOME and the config folder point into the temporary folder, so the folder suggested and
    // anything stored under them start empty and stay out of the real home.
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    const QString home = Path("home");
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/.config")));
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    ReportThreeDevices();
    // The expected name carries today's date as yyyy-MM-dd.
    const QString today = QStringLiteral("LanSeeker-%1.csv").arg(QDate::currentDate().toString(Qt::ISODate));

    // Each export: note what the dialog offers, then save into `target` (empty: cancel).
    const auto exportOnce = [this](const QString& target) {
        // Read before the dialog is answered, so they hold what the dialog offered, not what the
        // test typed.
        QString offeredFolder, name;
        ModalWatch watch([&](QWidget* modal) {
            auto* files = qobject_cast<QFileDialog*>(modal);
            auto* nameEdit = files != nullptr ? files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
            if (nameEdit != nullptr) {
                offeredFolder = files->directory().absolutePath();
                name = nameEdit->text();
            }
            // Cancels when there is no target or the dialog is not a file dialog; nameEdit is used
            // below only when both were found.
            if (files == nullptr || target.isEmpty()) {
                modal->close();
                return;
            }
            nameEdit->setText(target);
            static_cast<QDialog*>(files)->accept(); // public as a QDialog's; QFileDialog's own runs
        });
        std::optional<ModalWatch> answer;
        // Only a save shows a message afterwards; after a cancel nothing is expected, so no watch
        // is armed.
        if (!target.isEmpty())
            answer.emplace([](QWidget* message) { message->close(); }, 2000);
        window->OnBnClickedButtonExport();
        return std::make_pair(offeredFolder, name);
    };

    // The order matters: first no Documents folder (home is offered), then Documents, then a save
    // elsewhere, after which that folder is offered while the name stays the dated one.
    EXPECT_EQ(exportOnce({}), std::make_pair(home, today)) << "no documents folder: home";
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Documents")));
    EXPECT_EQ(exportOnce({}), std::make_pair(home + QStringLiteral("/Documents"), today));
    ASSERT_TRUE(QDir().mkpath(Path("elsewhere")));
    exportOnce(Path("elsewhere/list.csv"));
    EXPECT_TRUE(QFile::exists(Path("elsewhere/list.csv")));
    EXPECT_EQ(exportOnce({}), std::make_pair(Path("elsewhere"), today)) << "the last folder is not remembered";

    // The environment is restored at the end, because it is process-wide and later tests would
    // otherwise see the test's home.
    qputenv("HOME", oldHome);
    if (oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
}

TEST_F(ExportTest, LongAndNonAsciiModelNamesAreShownAndWrittenWhole)
{
    const std::u16string longModel = u"BERYL INDOOR PANEL 10 WITH CAM"; // 30 characters
    const std::u16string germanModel = u"T\u00FCrsprechstelle Au\u00DFen 5";
    // Beyond the 64 units of the wire record's field.
    const std::string veryLongModel = "BERYL " + std::string(188, 'X') + " END 1";
    // The third model is 6 + 188 + 6 = 200 characters long, longer than the wire field, yet both
    // the list and the file must keep all of it.
    Report(u"198.18.1.1", u"025E00000A01", longModel, u"101", u"114.2.0.7");
    Report(u"198.18.1.2", u"025E00000A02", germanModel, u"102", u"114.2.0.7");
    Report(u"198.18.1.4", u"025E00000A04", AsciiToUtf16(veryLongModel), u"104", u"114.2.0.7");
    window->UpdateDeviceList();
    Report(u"198.18.1.3", u"025E00000A03", u"ASTER", u"103", u"114.2.0.7");
    // Rows 0, 1 and 2 are then checked in the order the devices were reported.
    window->UpdateDeviceList(); // a change rewrites the rows as stored
    EXPECT_EQ(window->DeviceList()->GetItemText(0, 4), longModel);
    EXPECT_EQ(window->DeviceList()->GetItemText(1, 4), germanModel);
    EXPECT_EQ(window->DeviceList()->GetItemText(2, 4), AsciiToUtf16(veryLongModel));

    CModalScript script;
    script.ChooseFile(Path("models.csv")).AnswerMessage(true);
    Export(script);
    const std::string bytes = ReadBytes(Path("models.csv"));
    EXPECT_NE(bytes.find("\"BERYL INDOOR PANEL 10 WITH CAM\""), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("\"" + veryLongModel + "\""), std::string::npos) << bytes;
    // ü and ß are written as their UTF-8 bytes C3 BC and C3 9F; the literal is split after \x9F
    // because "e" is a hex digit and would otherwise become part of that escape.
    EXPECT_NE(bytes.find("\"T\xC3\xBCrsprechstelle Au\xC3\x9F"
                         "en 5\""),
        std::string::npos)
        << bytes;
}

// The distribution's Python (with its python3-openpyxl), not one found first on the PATH.
QString SystemPython()
{
    // Falls back to the first python3 on the PATH when /usr/bin has none.
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

// Runs `program` and gives its standard output; `ok` false when it could not run or failed.
QString RunTool(const QString& program, const QStringList& arguments, bool& ok, int timeoutMs = 60000)
{
    QProcess process;
    process.start(program, arguments);
    // ok needs all four: started, finished within the timeout, a normal exit and exit code 0.
    // Short-circuiting means a program that never started is not waited on.
    ok = process.waitForStarted() && process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    if (!ok)
        std::fprintf(stderr, "%s: %s\n", qPrintable(program), process.readAllStandardError().constData());
    // Standard output is returned even when ok is false, so callers must check ok before trusting
    // it.
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST_F(ExportTest, WorkbookKeepsEveryCellAsTextForOpenpyxlAndLibreOffice)
{
    // Texts a spreadsheet would otherwise take for numbers or dates.
    Report(u"198.18.1.1", u"025E00000A01", u"BERYL \"7\", INDOOR", u"0101", u"114.2.0.7");
    // The room and firmware values (leading zeros, "1.10", "1E5", a date, "=1+1") are ones a
    // spreadsheet would otherwise turn into numbers, dates or formulas.
    Report(u"198.18.1.2", u"025E00000A02", u"T\u00FCrsprechstelle Au\u00DFen 5", u"0007", u"1.10");
    Report(u"198.18.1.3", u"025E00000A03", u"ASTER", u"1E5", u"2024-01-05");
    window->UpdateDeviceList();
    Report(u"198.18.1.4", u"025E00000A04", u"CORAL", u"=1+1", u"00012");
    window->UpdateDeviceList();

    std::optional<ModalWatch> answer;
    ModalWatch choose([this, &answer](QWidget* modal) {
        auto* files = qobject_cast<QFileDialog*>(modal);
        auto* nameEdit = files != nullptr ? files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (nameEdit == nullptr) {
            modal->close();
            return;
        }
        // The workbook filter decides the format; the bare name "book" then gets ".xlsx" added.
        files->selectNameFilter(QStringLiteral("Excel Workbook(*.xlsx)"));
        nameEdit->setText(Path("book"));
        static_cast<QDialog*>(files)->accept();
        answer.emplace([](QWidget* message) { message->close(); }, 20000);
    });
    window->OnBnClickedButtonExport();
    ASSERT_TRUE(QFile::exists(Path("book.xlsx"))) << "no workbook written (\".xlsx\" appended)";

    const QString expected = QStringLiteral(
        "[[\"ID\", \"IP\", \"MAC\", \"MODEL\", \"ROOM\", \"FIRMWARE\"], "
        "[\"1\", \"198.18.1.1\", \"025E00000A01\", \"BERYL \\\"7\\\", INDOOR\", \"0101\", \"114.2.0.7\"], "
        "[\"2\", \"198.18.1.2\", \"025E00000A02\", \"T\\u00fcrsprechstelle Au\\u00dfen 5\", \"0007\", \"1.10\"], "
        "[\"3\", \"198.18.1.3\", \"025E00000A03\", \"ASTER\", \"1E5\", \"2024-01-05\"], "
        "[\"4\", \"198.18.1.4\", \"025E00000A04\", \"CORAL\", \"=1+1\", \"00012\"]]\n");

    bool ok = false;
    // A failed import means openpyxl, or the interpreter itself, is not there; the reading is then
    // skipped, not failed.
    RunTool(SystemPython(), {QStringLiteral("-c"), QStringLiteral("import openpyxl")}, ok);
    const bool haveOpenpyxl = ok;
    if (haveOpenpyxl) {
        // The script asserts that every cell's data_type is 's' (string) before printing, so a
        // cell stored as a number makes ok false.
        const QString cells = RunTool(SystemPython(),
            {QStringLiteral("-c"),
                QStringLiteral("import json,sys,openpyxl\n"
                               "sheet = openpyxl.load_workbook(sys.argv[1]).active\n"
                               "rows = [[c.value for c in r] for r in sheet.iter_rows()]\n"
                               "kinds = {c.data_type for r in sheet.iter_rows() for c in r}\n"
                               "assert kinds == {'s'}, kinds\n"
                               "print(json.dumps(rows))"),
                Path("book.xlsx")},
            ok);
        EXPECT_TRUE(ok) << "openpyxl could not read the workbook, or a cell is not text";
        EXPECT_EQ(cells, expected) << "openpyxl";
    }

    // LibreOffice converts the workbook to CSV; Python reads that back.
    const bool haveOffice = QFile::exists(QStringLiteral("/usr/bin/soffice"));
    if (haveOffice) {
        // A profile inside the temporary folder keeps the conversion away from the user's
        // LibreOffice settings.
        const QString profile = QStringLiteral("-env:UserInstallation=file://") + Path("office-profile");
        RunTool(QStringLiteral("/usr/bin/soffice"),
            {profile, QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"), Path("office"),
                Path("book.xlsx")},
            ok, 120000);
        ASSERT_TRUE(ok) << "LibreOffice could not convert the workbook";
        // LibreOffice names its output after the input, so book.xlsx becomes office/book.csv.
        const QString cells = RunTool(SystemPython(),
            {QStringLiteral("-c"),
                QStringLiteral("import csv,json,sys\n"
                               "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                               "    print(json.dumps(list(csv.reader(f))))"),
                Path("office/book.csv")},
            ok);
        EXPECT_EQ(cells, expected) << "LibreOffice";
    }
    // Skipping comes last, so the checks of whichever reader was present have already been made
    // and still count.
    if (!haveOpenpyxl || !haveOffice)
        GTEST_SKIP() << "python3-openpyxl or LibreOffice is missing; the workbook was read by what is here";
}

TEST_F(ExportTest, OverwriteIsAskedAndRefusalKeepsTheOldFile)
{
    ReportThreeDevices();
    // Ends in "\n" rather than CRLF, so it cannot be mistaken for a file the export wrote.
    const std::string old = "old contents\nkept\n";
    WriteBytes(Path("list.csv"), old);

    {
        CModalScript refuse;
        // Refusing ends the export: only the question is shown, with no success message, and the
        // old bytes are kept.
        refuse.ChooseFile(Path("list.csv")).AnswerMessage(false);
        Export(refuse);
        ASSERT_EQ(refuse.m_shown.size(), 1u);
        EXPECT_EQ(refuse.m_shown[0], kOverwriteQuestion);
        EXPECT_EQ(ReadBytes(Path("list.csv")), old);
    }
    CModalScript accept;
    // The bare name "list" becomes list.csv, which exists, so the question comes first; the second
    // answer closes the success message.
    accept.ChooseFile(Path("list")).AnswerMessage(true).AnswerMessage(true);
    Export(accept);
    ASSERT_EQ(accept.m_shown.size(), 2u);
    EXPECT_EQ(accept.m_shown[0], kOverwriteQuestion);
    EXPECT_EQ(accept.m_shown[1], kSucceeded);
    EXPECT_EQ(ReadBytes(Path("list.csv")).substr(0, 3), "ID,");
    // One file left means the new contents replaced list.csv without leaving a second file beside
    // it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1) << "no temporary file is left behind";
}

// The line writer's quoting has its own test; here the window's cells, as a CSV reader sees them.
TEST_F(ExportTest, CommasAndNonAsciiReadBackIntoTheSameCells)
{
    const std::u16string model = u"SAY HI, OK";
    const std::u16string room = u"T\u00DCR 7";
    // The emoji lies outside the Basic Multilingual Plane, so its UTF-16 form is a surrogate pair
    // and its UTF-8 form four bytes.
    const std::u16string firmware = u"\u6D4B\u8BD5,\U0001F600";
    Report(u"198.18.1.1", u"025E00000A01", model, room, firmware);
    // A room that is just a comma and an empty firmware test the two edges of quoting.
    Report(u"198.18.1.2", u"025E00000A02", u"\u00C5", u",", u"");
    window->UpdateDeviceList();

    CModalScript script;
    script.ChooseFile(Path("odd.csv")).AnswerMessage(true);
    Export(script);

    // Only the standard csv and json modules are needed, so the python3 on the PATH is enough
    // here.
    QProcess python;
    python.start(QStringLiteral("python3"),
        {QStringLiteral("-c"),
            QStringLiteral("import csv,json,sys\n"
                           "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                           "    print(json.dumps(list(csv.reader(f))))"),
            Path("odd.csv")});
    if (!python.waitForStarted())
        GTEST_SKIP() << "python3 is not installed";
    ASSERT_TRUE(python.waitForFinished());
    const QString expected = QStringLiteral("[[\"ID\", \"IP\", \"MAC\", \"MODEL\", \"ROOM\", \"FIRMWARE\"], "
                                            "[\"1\", \"198.18.1.1\", \"025E00000A01\", \"SAY HI, OK\", "
                                            "\"T\\u00dcR 7\", \"\\u6d4b\\u8bd5,\\ud83d\\ude00\"], "
                                            "[\"2\", \"198.18.1.2\", \"025E00000A02\", \"\\u00c5\", \",\", \"\"]]\n");
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()), expected)
        << python.readAllStandardError().toStdString();
}

// A small file system of its own, in a mount namespace of this thread only, so nothing is
// left mounted on the machine whatever happens to the test.
class SmallDisk {
public:
    // unshare gives the calling thread its own mount namespace; making "/" recursively private
    // then keeps the tmpfs mount from spreading to the host. Without the needed privilege either
    // call fails and m_bMounted stays false.
    explicit SmallDisk(const QString& where)
        : m_path(where)
    {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return;
        m_bMounted = mount("lanseeker-test", where.toLocal8Bit().constData(), "tmpfs", 0, "size=64k") == 0;
    }
    // MNT_DETACH unmounts lazily, so files still open on the disk do not stop the unmount.
    ~SmallDisk()
    {
        if (m_bMounted)
            umount2(m_path.toLocal8Bit().constData(), MNT_DETACH);
    }
    // Copying is deleted so the mount is undone only once.
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool Mounted() const { return m_bMounted; }

private:
    QString m_path;
    bool m_bMounted = false;
};

TEST_F(ExportTest, FullDiskKeepsTheOldFileAndReportsTheFailure)
{
    const QString diskPath = Path("disk");
    ASSERT_TRUE(QDir().mkpath(diskPath));
    // Declared inside the test, so it is unmounted at the end of the test body, before TearDown
    // runs.
    SmallDisk disk(diskPath);
    if (!disk.Mounted())
        GTEST_SKIP() << "cannot mount a small file system here (needs root)";
    const QString target = diskPath + QStringLiteral("/list.csv");
    const std::string old = "ID,old\r\n";
    WriteBytes(target, old);
    // Fill the disk to the last block.
    {
        QFile filler(diskPath + QStringLiteral("/filler"));
        // Unbuffered makes each write reach the file system at once; the loop ends on the first
        // write that returns less than a full 1024-byte block, which is when the 64k disk is full.
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(1024, 'x');
        while (filler.write(block) == block.size()) { }
    }
    ReportThreeDevices();

    CModalScript script;
    // One answer is for the overwrite question and one for the error message that follows the
    // failed write.
    script.ChooseFile(target).AnswerMessage(true).AnswerMessage(true);
    Export(script);
    ASSERT_EQ(script.m_shown.size(), 2u);
    EXPECT_EQ(script.m_shown[0], kOverwriteQuestion);
    EXPECT_EQ(script.m_shown[1], (SHOWN_MESSAGE_T{u"Writing file failed.", u"Export Error", 0}));
    // Both the old contents and a folder holding only filler and list.csv show that the failed
    // write replaced nothing and left no other file behind.
    EXPECT_EQ(ReadBytes(target), old);
    EXPECT_EQ(
        QDir(diskPath).entryList(QDir::Files), (QStringList{QStringLiteral("filler"), QStringLiteral("list.csv")}));
}

} // namespace
