// End-to-end driver of the real window: starts LanSeeker's main window (engine, capture, timers)
// inside a private network namespace, waits until the simulated devices are listed, then plays
// the steps of a file as a user would: open a device's panel, set the form, press Update, Reboot
// or Reset (or Export), answer the questions, and print every message that appears.
// Usage: e2e_panel STEPS-FILE DEVICE-COUNT [SCREENSHOT-DIR]
// Step lines: "<MAC> update|reboot|reset|export key=value ..." with the keys dhcp=on|off,
// user=, password=, ip= (the IP field), dns2=, answer=ok|cancel (the question), path= (export),
// hold=MS (how long each message stays up, 20 by default), shot=NAME (a PNG of the step's last
// message over the main window). '#' starts a comment.
#include "app/device_list_rows.h"
#include "app/lanseeker_dlg.h"
#include "controls/check_button.h"
#include "controls/dialog_template.h"
#include "controls/draw_resources.h"
#include "controls/my_list_ctrl.h"
#include "core/privileged_start.h"
#include "settings/device_setting_dlg.h"
#include "settings/device_setting_template.h"
#include "tests/support/device_table_size.h"
#include "tests/support/modal_script.h"
#include "tools/devsim/netns_guard.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <map>

namespace {

struct STEP_T {
    QString mac;
    QString operation;
    std::map<QString, QString> values;
    QString Value(const char* key) const
    {
        const auto found = values.find(QString::fromLatin1(key));
        return found == values.end() ? QString() : found->second;
    }
    bool Has(const char* key) const { return values.count(QString::fromLatin1(key)) != 0; }
};

std::vector<STEP_T> ReadSteps(const QString& path, bool& ok)
{
    std::vector<STEP_T> steps;
    QFile file(path);
    ok = file.open(QIODevice::ReadOnly | QIODevice::Text);
    QTextStream in(&file);
    while (ok && !in.atEnd()) {
        const QString line = in.readLine().section(QLatin1Char('#'), 0, 0).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        STEP_T step{words.value(0), words.value(1), {}};
        for (qsizetype i = 2; i < words.size(); ++i)
            step.values[words[i].section(QLatin1Char('='), 0, 0)] = words[i].section(QLatin1Char('='), 1);
        steps.push_back(step);
    }
    return steps;
}

void Say(int step, const QString& what)
{
    std::printf("step %d: %s\n", step, qPrintable(what));
    std::fflush(stdout);
}

// Processes events for `ms` milliseconds, as the window's own loop would.
void RunFor(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

class CPanelDriver {
public:
    CPanelDriver(CLanSeekerDlg& window, QString shots)
        : m_window(window)
        , m_panel(*window.SettingDlg())
        , m_shots(std::move(shots))
    {
    }

    bool WaitForDevices(std::size_t count)
    {
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            if (DeviceTableSize() >= count && m_window.DeviceList()->GetItemCount() >= static_cast<int>(count))
                return true;
            RunFor(200);
        }
        return false;
    }

    void Run(int number, const STEP_T& step)
    {
        CModalScript script;
        script.AnswerQuestionsWith(step.Value("answer") != QLatin1String("cancel"));
        if (step.Has("hold"))
            script.m_nAnswerDelayMs = step.Value("hold").toInt();
        QImage lastMessage;
        script.m_onMessage = [&](QWidget* dialog, const SHOWN_MESSAGE_T& message) {
            Say(number,
                QStringLiteral("message %1|%2|%3")
                    .arg(QString::fromStdU16String(message.strCaption), QString::fromStdU16String(message.strText))
                    .arg(message.nType));
            lastMessage = Photograph(dialog);
        };
        if (step.operation == QLatin1String("export")) {
            script.ChooseFile(step.Value("path"));
            m_window.OnBnClickedButtonExport();
        } else if (OpenPanel(number, step.mac)) {
            FillForm(step);
            RunOperation(step.operation);
        }
        Say(number, QStringLiteral("done panel=%1").arg(m_panel.isVisible() ? "shown" : "hidden"));
        if (step.Has("shot") && !m_shots.isEmpty() && !lastMessage.isNull())
            lastMessage.save(m_shots + QLatin1Char('/') + step.Value("shot") + QStringLiteral(".png"), "PNG");
    }

private:
    bool OpenPanel(int number, const QString& mac)
    {
        CMyListCtrl* list = m_window.DeviceList();
        for (int row = 0; row < list->GetItemCount(); ++row) {
            if (QString::fromStdU16String(list->GetItemText(row, kColumnMac)).compare(mac, Qt::CaseInsensitive) == 0) {
                list->SelectRow(row);
                m_window.OnBnClickedButtonDeviceinfo();
                return m_panel.isVisible();
            }
        }
        Say(number, QStringLiteral("no row for %1").arg(mac));
        return false;
    }

    void FillForm(const STEP_T& step)
    {
        if (step.Has("dhcp")) {
            auto* dhcp = GetDlgItemAs<CCheckButton>(&m_panel, IDC_CHECK_DHCP);
            if (dhcp->m_bChecked != (step.Value("dhcp") == QLatin1String("on")))
                Click(dhcp);
        }
        const std::pair<const char*, int> fields[]
            = {{"ip", IDC_EDIT_IP}, {"dns2", IDC_EDIT_DNS2}, {"user", IDC_EDIT_USER}, {"password", IDC_EDIT_PASSWORD}};
        for (const auto& [key, id] : fields) {
            if (step.Has(key))
                GetDlgItemAs<QLineEdit>(&m_panel, id)->setText(step.Value(key));
        }
    }

    void RunOperation(const QString& operation)
    {
        const std::pair<const char*, int> buttons[]
            = {{"update", IDC_BUTTON_UPDATE}, {"reboot", IDC_BUTTON_REBOOT}, {"reset", IDC_BUTTON_RESET}};
        for (const auto& [name, id] : buttons) {
            if (operation == QLatin1String(name))
                Click(GetDlgItem(&m_panel, id));
        }
    }

    // A press and a release in the middle of the control, as the pointer would give them.
    static void Click(QWidget* target)
    {
        const QPointF centre = QRectF(target->rect()).center();
        QMouseEvent press(QEvent::MouseButtonPress, centre, target->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
            Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, centre, target->mapToGlobal(centre), Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        QCoreApplication::sendEvent(target, &release);
    }

    // The message centred over the main window, as the user sees the two.
    QImage Photograph(QWidget* dialog) const
    {
        QImage picture = m_window.grab().toImage();
        const QPixmap message = dialog->grab();
        QPainter painter(&picture);
        painter.drawPixmap((picture.width() - message.width()) / 2, (picture.height() - message.height()) / 2, message);
        return picture;
    }

    CLanSeekerDlg& m_window;
    CDeviceSettingDlg& m_panel;
    QString m_shots;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: e2e_panel STEPS-FILE DEVICE-COUNT [SCREENSHOT-DIR]\n");
        return 2;
    }
    if (!CheckPrivateNetworkNamespace("e2e_panel"))
        return 2;
    // As the program does: every handle open and no right left before Qt starts.
    if (!OpenHandlesAndDropRights().Succeeded()) {
        std::fprintf(stderr, "e2e_panel: cannot open the log socket or a capture\n");
        return 2;
    }
    QApplication application(argc, argv);
    bool stepsRead = false;
    const std::vector<STEP_T> steps = ReadSteps(QString::fromLocal8Bit(argv[1]), stepsRead);
    if (!stepsRead) {
        std::fprintf(stderr, "e2e_panel: cannot read %s\n", argv[1]);
        return 2;
    }
    CreateSharedDrawingResources();
    CLanSeekerDlg window;
    window.OnInitDialog();
    window.show();

    int result = 0;
    QTimer::singleShot(0, [&] {
        CPanelDriver driver(window, argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString());
        if (!driver.WaitForDevices(static_cast<std::size_t>(std::atoi(argv[2])))) {
            std::printf("devices never listed\n");
            result = 1;
        } else {
            std::printf("devices listed\n");
            for (std::size_t i = 0; i < steps.size(); ++i)
                driver.Run(static_cast<int>(i + 1), steps[i]);
        }
        std::fflush(stdout);
        window.done(0);
    });
    window.exec();
    return result;
}
