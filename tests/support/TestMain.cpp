// Every test binary starts here: a pinned time zone and locale, the headless
// platform (or the one TARN_TEST_PLATFORM names, with TARN_TEST_FONT_SIZE as
// the default point size), private XDG directories (so no test touches the user's real data
// or settings) and a Qt application object that owns the main queue.
#include <gtest/gtest.h>

#include <QCoreApplication>
#ifdef TARN_TEST_GUI
#include <QApplication>
#include <QFont>
#endif
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>

namespace {

constexpr const char* kPlatformVariable = "TARN_TEST_PLATFORM";
#ifdef TARN_TEST_GUI
constexpr const char* kFontSizeVariable = "TARN_TEST_FONT_SIZE";
#endif

void useDirectory(const QTemporaryDir& root, const char* variable, const char* folder)
{
    const QString path = QDir(root.path()).filePath(QString::fromLatin1(folder));
    QDir().mkpath(path);
    ::setenv(variable, QFile::encodeName(path).constData(), 1);
}

} // namespace

int main(int argc, char** argv)
{
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    ::setenv("LANG", "en_US.UTF-8", 1);
    ::setenv("LC_ALL", "en_US.UTF-8", 1);
    // The screens' tests also run on a real X server: TARN_TEST_PLATFORM
    // names the platform there, offscreen otherwise.
    const QByteArray platform = qgetenv(kPlatformVariable);
    ::setenv("QT_QPA_PLATFORM", platform.isEmpty() ? "offscreen" : platform.constData(), 1);
    ::setenv("TARN_TEST_RESOURCES", TARN_TEST_RESOURCES, 1);

    ::testing::InitGoogleTest(&argc, argv);
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";

    QTemporaryDir root;
    if (!root.isValid()) {
        return EXIT_FAILURE;
    }
    useDirectory(root, "XDG_DATA_HOME", "data");
    useDirectory(root, "XDG_CONFIG_HOME", "config");
    useDirectory(root, "XDG_CACHE_HOME", "cache");
    useDirectory(root, "XDG_STATE_HOME", "state");
    useDirectory(root, "HOME", "home");

#ifdef TARN_TEST_GUI
    QApplication application(argc, argv);
    // The offscreen platform's default font is smaller than a desktop's,
    // which hides text and controls that do not fit there.
    bool sized = false;
    const int pointSize = qEnvironmentVariableIntValue(kFontSizeVariable, &sized);
    if (sized && pointSize > 0) {
        QFont font = QApplication::font();
        font.setPointSize(pointSize);
        QApplication::setFont(font);
    }
#else
    QCoreApplication application(argc, argv);
#endif
    return RUN_ALL_TESTS();
}
