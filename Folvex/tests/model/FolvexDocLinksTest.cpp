/*
 * Drives the tool through links, attachments and sounds on generated PDFs, then checks the results
 * from outside. A test writes its inputs into the fixture's folder, runs a command that saves a
 * new PDF, and reads that PDF back with a second command or through qpdf's JSON. The order of
 * steps matters, because follow, extract, sound-export and sound-play open a PDF that an earlier
 * step saved. Refusals are checked by status, by message or by the absence of an output file.
 */
#include "ModelFixtures.h"

#include "platform/AudioSystem.h"

#include <QBPDFKit/annotations/QBPDFSound.h>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class FolvexDocLinksTest : public FolderTest
{
protected:
    // The objects of a saved file as qpdf sees them.
    QString qpdfJson(const QString &saved) { return runProgram(u"qpdf"_s, {u"--json"_s, saved}).out; }
};

// Links made through their sheet are saved as qpdf reads them, and followed as a click would.
TEST_F(FolvexDocLinksTest, LinksAreSavedAndFollowedSafely)
{
    const QString three = file(u"three.pdf"_s, ModelFixtures::pages(3));
    file(u"other.pdf"_s, ModelFixtures::pages(2));
    // Starts from three.pdf and saves under a new name, so links do not pile up: whatever was made
    // before, the new one is number 1 on page 1, as `link 1 1` and `--index 1` expect.
    const auto link = [&](const QString &out, const QStringList &target) {
        return folvexdoc(QStringList{u"link"_s, three, u"-o"_s, path(out), u"--page"_s, u"1"_s, u"--new"_s}
                         + target);
    };
    ToolRun run = link(u"url.pdf"_s, {u"url"_s, u"--rect"_s, u"10"_s, u"10"_s, u"100"_s, u"40"_s, u"--url"_s,
                                      u"https://example.org/a"_s});
    EXPECT_EQ(run.out, u"default-link-type 2\nlink 1 1 url https://example.org/a\n"_s) << qPrintable(run.err);
    // qpdf's JSON puts `u:` before a text string, so the prefix belongs to the dump and not to the
    // saved address.
    EXPECT_TRUE(qpdfJson(path(u"url.pdf"_s)).contains(u"\"/URI\": \"u:https://example.org/a\""_s));
    EXPECT_EQ(folvexdoc({u"follow"_s, path(u"url.pdf"_s), u"--page"_s, u"1"_s, u"--index"_s, u"1"_s}).out,
              u"ask https://example.org/a\n"_s);

    run = link(u"page.pdf"_s, {u"page"_s, u"--rect"_s, u"10"_s, u"10"_s, u"100"_s, u"40"_s, u"--target-page"_s, u"3"_s});
    EXPECT_EQ(run.out, u"default-link-type 1\nlink 1 1 page 3\n"_s) << qPrintable(run.err);
    EXPECT_EQ(folvexdoc({u"follow"_s, path(u"page.pdf"_s), u"--page"_s, u"1"_s, u"--index"_s, u"1"_s, u"--alt"_s}).out,
              u"split 3\n"_s);

    run = link(u"file.pdf"_s, {u"file"_s, u"--rect"_s, u"10"_s, u"10"_s, u"100"_s, u"40"_s, u"--file"_s,
                               path(u"other.pdf"_s), u"--file-page"_s, u"2"_s});
    // The full path goes in, but the listing shows the base name with the page after `#`.
    EXPECT_EQ(run.out, u"default-link-type 3\nlink 1 1 file other.pdf#2\n"_s) << qPrintable(run.err);
    EXPECT_TRUE(qpdfJson(path(u"file.pdf"_s)).contains(u"/GoToR"_s));

    run = link(u"mail.pdf"_s, {u"url"_s, u"--rect"_s, u"10"_s, u"10"_s, u"100"_s, u"40"_s, u"--url"_s, u"mailto:x"_s});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.startsWith(u"refused "_s));
    // A refusal has to come before saving, or a copy without the wanted link would be left behind.
    EXPECT_FALSE(QFile::exists(path(u"mail.pdf"_s)));
}

// An attached file's bytes come back out under their base name only; a cancelled sheet leaves
// nothing; a sound keeps its samples.
TEST_F(FolvexDocLinksTest, AttachmentsAndSoundsRoundTrip)
{
    const QString one = file(u"one.pdf"_s, ModelFixtures::pages(1));
    QByteArray bytes(300000, '\0');
    // The values run from 0 to 250 and repeat after 251 bytes (byte 1 is 138, byte 2 is 25), so a
    // lost or moved block of a power-of-two size breaks the pattern. The last product is about 2.4
    // billion, too big for a 32-bit int, hence the qsizetype index.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7919) % 251);
    const QString attached = file(u"data.bin"_s, bytes);
    ToolRun run = folvexdoc({u"attach"_s, one, u"-o"_s, path(u"a.pdf"_s), u"--page"_s, u"1"_s, u"--at"_s, u"50"_s,
                             u"50"_s, u"--file"_s, attached});
    EXPECT_EQ(run.out, u"attachment 1 1 data.bin 300000\n"_s) << qPrintable(run.err);
    QDir().mkpath(path(u"out"_s));
    run = folvexdoc({u"extract"_s, path(u"a.pdf"_s), u"--page"_s, u"1"_s, u"--index"_s, u"1"_s, u"-o"_s, path(u"out"_s)});
    EXPECT_EQ(run.out, u"wrote data.bin 300000\n"_s) << qPrintable(run.err);
    QFile back(path(u"out/data.bin"_s));
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), bytes);

    run = folvexdoc({u"attach"_s, one, u"-o"_s, path(u"c.pdf"_s), u"--page"_s, u"1"_s, u"--at"_s, u"50"_s, u"50"_s,
                     u"--cancel"_s});
    EXPECT_EQ(run.out, u"removed\n"_s);
    EXPECT_FALSE(qpdfJson(path(u"c.pdf"_s)).contains(u"/FileAttachment"_s));

    // A 22,050 Hz mono 16-bit WAV of a ramp.
    QByteArray samples;
    // 2205 samples are a tenth of a second. The ramp runs from -14000 to 14652, inside 16 bits,
    // and is written low byte first as WAV wants it: -14000 is 0xC950 and gives 50 C9.
    for (int i = 0; i < 2205; ++i) {
        const qint16 value = qint16(i * 13 - 14000);
        samples.append(char(value & 0xff)).append(char((value >> 8) & 0xff));
    }
    // Shifts make the byte order independent of the machine: 22050 is 0x5622 and becomes 22 56 00
    // 00.
    const auto le32 = [](quint32 v) {
        const char bytes[] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char((v >> 24) & 0xff)};
        return QByteArray(bytes, 4);
    };
    // The RIFF size leaves out its own first eight bytes: 36 for the rest of the header plus 4410
    // of samples. The byte rate 44100 is 22050 samples of 2 bytes. The short literals need their
    // explicit length of 4 because they contain zero bytes, which would otherwise end them.
    const QByteArray wav = "RIFF" + le32(36 + samples.size()) + "WAVEfmt " + le32(16) + QByteArray("\x01\x00\x01\x00", 4)
        + le32(22050) + le32(44100) + QByteArray("\x02\x00\x10\x00", 4) + "data" + le32(samples.size()) + samples;
    const QString tone = file(u"tone.wav"_s, wav);
    run = folvexdoc({u"sound"_s, one, u"-o"_s, path(u"s.pdf"_s), u"--page"_s, u"1"_s, u"--at"_s, u"80"_s, u"80"_s,
                     u"--file"_s, tone});
    EXPECT_EQ(run.out, u"sound 1 1 22050 1 16 Signed\n"_s) << qPrintable(run.err);
    run = folvexdoc({u"sound-export"_s, path(u"s.pdf"_s), u"--page"_s, u"1"_s, u"--index"_s, u"1"_s, u"-o"_s,
                     path(u"back.wav"_s)});
    EXPECT_EQ(run.out, u"samples 2205\n"_s) << qPrintable(run.err);
    QFile exported(path(u"back.wav"_s));
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    // Comparing the tail leaves the header's layout open but requires the samples to come last.
    // PDF sounds hold 16-bit samples high byte first, so a match also shows that the order was
    // turned back.
    EXPECT_TRUE(exported.readAll().endsWith(samples));

    run = folvexdoc({u"sound"_s, one, u"-o"_s, path(u"bad.pdf"_s), u"--page"_s, u"1"_s, u"--at"_s, u"80"_s, u"80"_s,
                     u"--file"_s, attached});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(u"The sound could not be read."_s));
}

// The recorder sheet's recording lands in a new sound annotation as heard; without sound
// devices recording and playing are refused with the sheet's and panel's words.
TEST_F(FolvexDocLinksTest, RecordedSoundsLandInTheAnnotation)
{
    const QString one = file(u"one.pdf"_s, ModelFixtures::pages(1));
    const QByteArray config = path(u"config"_s).toUtf8();
    // Points XDG_CONFIG_HOME into the test's folder, so the default recording format expected
    // below does not depend on the user's own settings. The inner lambda holds its own copy of the
    // path bytes.
    const auto run = [&config](const QStringList &arguments) {
        return folvexdoc(arguments, [config] { setenv("XDG_CONFIG_HOME", config.constData(), 1); });
    };
    // What the microphone hears: a 44,100 Hz mono ramp, the recorder's default format.
    QList<qint16> heard;
    for (int i = 0; i < 4410; ++i)
        heard.append(qint16(i * 7 - 15000));
    // Two bytes per sample in the machine's order, 8820 in all; this equals WAV data on a
    // little-endian machine.
    const QByteArray samples(reinterpret_cast<const char *>(heard.constData()), heard.size() * 2);
    const QString microphone = path(u"heard.wav"_s);
    ASSERT_TRUE(QBPDFSound::soundWithData(ModelFixtures::bigEndianSamples(heard), 44100, 1, 16)->writeAudioFile(microphone));

    ToolRun result = run({u"sound-record"_s, one, u"-o"_s, path(u"rec.pdf"_s), u"--page"_s, u"1"_s, u"--at"_s, u"80"_s,
                          u"80"_s, u"--from"_s, microphone});
    EXPECT_EQ(result.out, u"sound 1 1 44100 1 16 Signed\n"_s) << qPrintable(result.err);
    EXPECT_TRUE(qpdfJson(path(u"rec.pdf"_s)).contains(u"\"/R\": 44100"_s));
    result = run({u"sound-export"_s, path(u"rec.pdf"_s), u"--page"_s, u"1"_s, u"--index"_s, u"1"_s, u"-o"_s,
                  path(u"back.wav"_s)});
    EXPECT_EQ(result.out, u"samples 4410\n"_s);
    QFile back(path(u"back.wav"_s));
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_TRUE(back.readAll().endsWith(samples));

    // The recorder records in its settings' format only.
    const QString stereo = path(u"stereo.wav"_s);
    // Eight zero bytes are two stereo frames of 16 bits. Rate and sample size stay at the default,
    // so the channel count alone causes the refusal.
    ASSERT_TRUE(QBPDFSound::soundWithData(QByteArray(8, 0), 44100, 2, 16)->writeAudioFile(stereo));
    result = run({u"sound-record"_s, one, u"-o"_s, path(u"st.pdf"_s), u"--page"_s, u"1"_s, u"--at"_s, u"80"_s,
                  u"80"_s, u"--from"_s, stereo});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.out.startsWith(u"refused "_s));
    EXPECT_FALSE(QFile::exists(path(u"st.pdf"_s)));

    // The skip leaves the test at once, so it stands after the checks that need no device and
    // before those that expect none.
    if (AudioSystem::standard().hasInput() || AudioSystem::standard().hasOutput())
        GTEST_SKIP() << "this computer has sound devices";
    result = run({u"sound-record"_s, one, u"-o"_s, path(u"mic.pdf"_s), u"--page"_s, u"1"_s, u"--at"_s, u"80"_s,
                  u"80"_s, u"--seconds"_s, u"1"_s});
    EXPECT_EQ(result.out, u"refused No sound input\n"_s);
    result = run({u"sound-play"_s, path(u"rec.pdf"_s), u"--page"_s, u"1"_s, u"--index"_s, u"1"_s});
    EXPECT_EQ(result.out, u"refused No sound output\n"_s);
}

} // namespace
