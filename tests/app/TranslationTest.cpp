// The English string table covers every Danish source text of the program, with the
// same placeholders, and none of them names the platform the texts were first written for.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

struct Message {
    QString context;
    QString source;
    QString translation;
    bool unfinished = false;
};

QList<Message> readTs(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QList<Message> messages;
    QString context;
    Message current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"name")
            context = xml.readElementText();
        else if (xml.name() == u"message")
            current = Message{context, {}, {}, false};
        else if (xml.name() == u"source")
            current.source = xml.readElementText();
        else if (xml.name() == u"translation") {
            const auto type = xml.attributes().value("type");
            current.unfinished = type == u"unfinished" || type == u"vanished" || type == u"obsolete";
            current.translation = xml.readElementText();
            messages.append(current);
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return messages;
}

QStringList placeholders(const QString &text)
{
    static const QRegularExpression marker("%L?\\d+");
    QStringList found;
    for (auto it = marker.globalMatch(text); it.hasNext();)
        found.append(it.next().captured());
    found.sort();
    return found;
}

TEST(Translation, EverySourceTextHasAnEnglishText)
{
    QTemporaryDir scratch;
    const QString ts = scratch.filePath("kestulauncher_en.ts");
    ASSERT_TRUE(QFile::copy(KESTU_SOURCE_DIR "/i18n/kestulauncher_en.ts", ts));
    QProcess lupdate;
    lupdate.setWorkingDirectory(KESTU_SOURCE_DIR);
    lupdate.start(KESTU_LUPDATE, {"-silent", "-no-obsolete", "-locations", "none", "-extensions", "cpp,h,qml", "engine",
                                  "desktop", "model", "ui", "app", "-ts", ts});
    ASSERT_TRUE(lupdate.waitForFinished(60000));
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();

    const QList<Message> messages = readTs(ts);
    EXPECT_FALSE(messages.isEmpty());
    for (const Message &m : messages) {
        EXPECT_FALSE(m.unfinished || m.translation.isEmpty())
            << "no English text for " << m.context.toStdString() << ": " << m.source.toStdString();
        EXPECT_EQ(placeholders(m.source), placeholders(m.translation)) << m.source.toStdString();
    }
    // Nothing in the committed table is left over from removed texts.
    EXPECT_EQ(readTs(KESTU_SOURCE_DIR "/i18n/kestulauncher_en.ts").size(), messages.size());
}

// The window runs on Linux: its texts say "computer", "systemet", "mappe" and "statusområdet"
// (docs/desktop.md, "Words of this platform").
TEST(Translation, NoTextNamesAnotherPlatform)
{
    static const QRegularExpression otherPlatform(
        "\\b(Mac|Macs|macOS|OS X|Finder|Apple|menulinje\\w*|menu bar)\\b");
    const QList<Message> messages = readTs(KESTU_SOURCE_DIR "/i18n/kestulauncher_en.ts");
    ASSERT_FALSE(messages.isEmpty());
    for (const Message &m : messages) {
        for (const QString &text : {m.source, m.translation})
            EXPECT_FALSE(otherPlatform.match(text).hasMatch()) << m.context.toStdString() << ": " << text.toStdString();
    }
}

} // namespace
