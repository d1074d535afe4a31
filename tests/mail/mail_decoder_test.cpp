/*
 * Checks the mail decoder end to end. Each test builds a mail from lines with Mail, runs it
 * through MailDecoder::Decode or DecodeMail, and compares the output with expected lines, in which
 * decoded text appears as Sjis gives it. After Decode the decoder also exposes its parse: Parts
 * gives each part's header span, kind, transfer encoding, parent index and an index into
 * CharsetNames, beside Boundaries, UnknownCharsets and TextBodies. A later Decode replaces the
 * earlier result, as the stopped second Decode shows by leaving Output empty. Cases run with both
 * CR LF and LF line ends.
 */
#include "mail/mail_decoder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "mail/charset.h"
#include "mail/transfer_decoding.h"
#include "test_text.h"

namespace tyld::mail {
namespace {
using test::Sjis;

// Lines joined with CR LF, each line ended.
std::string Mail(const std::vector<std::string>& lines, const char* eol = "\r\n") {
  std::string out;
  // Adds eol after every line, so an empty string becomes a blank line and the result always ends
  // with eol: {"a", ""} gives "a\r\n\r\n".
  for (const auto& line : lines) out += line + eol;
  return out;
}

// Checks how the decoder records each part's header and what the whole mail looks like after
// decoding.
TEST(MailDecoder, WorkedExamplePartByPart) {
  const std::vector<std::string> in = {
      "Subject: =?UTF-8?B?5pel5pys?=",                     // 0
      "Content-Type: multipart/mixed; boundary=\"XYZ\"",    // 1
      "",                                                   // 2
      "--XYZ",                                              // 3
      "Content-Type: text/plain; charset=UTF-8",            // 4
      "Content-Transfer-Encoding: base64",                  // 5
      "",                                                   // 6
      "5pel5pys6KqeDQrj",                                   // 7
      "gafjgZkNCg==",                                       // 8
      "--XYZ",                                              // 9
      "Content-Type: image/png",                            // 10
      "Content-Transfer-Encoding: base64",                  // 11
      "",                                                   // 12
      "iVBORw0KGgo=",                                       // 13
      "--XYZ--",                                            // 14
  };
  MailDecoder decoder;
  ASSERT_TRUE(decoder.Decode(Mail(in)));

  std::vector<std::size_t> offset = {0};  // of each line
  for (const std::string& line : in) offset.push_back(offset.back() + line.size() + 2);
  // first and end are indexes into in: a part's header starts at line first and stops at the start
  // of its blank line end.
  struct Row { std::size_t first, end; int kind, encoding, parent; const char* charset; };
  // The root multipart has parent -1 and no charset; both children have parent 0, the index of the
  // root in Parts. The image part also names no charset.
  const Row expected[] = {
      {0, 2, kPartMultipart, kEncodingNone, -1, ""},
      {4, 6, kPartText, kEncodingBase64, 0, "UTF-8"},
      {10, 12, kPartImage, kEncodingBase64, 0, ""},
  };
  const auto& parts = decoder.Parts();
  ASSERT_EQ(parts.size(), std::size(expected));
  for (std::size_t i = 0; i < parts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(parts[i].First, offset[expected[i].first]);
    EXPECT_EQ(parts[i].End, offset[expected[i].end]);
    EXPECT_TRUE(parts[i].HasBody);
    EXPECT_EQ(parts[i].Kind, expected[i].kind);
    EXPECT_EQ(parts[i].Encoding, expected[i].encoding);
    EXPECT_EQ(parts[i].Parent, expected[i].parent);
    // Charset is an index into CharsetNames, and it is negative when the part names no charset;
    // the empty string stands for that case here.
    EXPECT_EQ(parts[i].Charset < 0 ? "" : decoder.CharsetNames()[static_cast<std::size_t>(parts[i].Charset)],
              expected[i].charset);
  }
  EXPECT_EQ(decoder.Boundaries(), std::vector<std::string>{"XYZ"});

  // The expected output is built from the input: the subject shows decoded, the two base64 lines
  // of the text part give way to its decoded lines, and the image part's base64 line stays as
  // written.
  std::vector<std::string> out = in;
  out[0] = "Subject: " + Sjis("日本");
  out.erase(out.begin() + 7, out.begin() + 9);
  // The decoded text keeps its own line ends and is followed by one more.
  out.insert(out.begin() + 7, {Sjis("日本語"), Sjis("です"), ""});
  EXPECT_EQ(decoder.Output(), Mail(out));
}

TEST(MailDecoder, PartsAndEncodings) {
  // what names the case in failure messages; in lists the input lines and out lists the expected
  // output lines, both joined by Mail.
  struct Case { const char* what; std::vector<std::string> in, out; };
  const std::string a = Sjis("あ"), nichi = Sjis("日");
  // A fixed byte string, used as the body of the shift_jis parts and as a raw header; every case
  // that uses it expects it back unchanged.
  const std::string thanks = "\x82\xa0\x82\xe8\x82\xaa\x82\xc6\x82\xa4\x82\xb2\x82\xb4\x82\xa2\x82\xdc\x82\xb7";
  // In the "base64 up to its padding" case, decoding stops at the padded quantum. Its bytes form
  // no whole character and each shows as test::Sub(), while the line after it stays encoded.
  const Case cases[] = {
      {"ISO-2022-JP 7bit body converted as a block",
       {"Subject: =?ISO-2022-JP?B?GyRCJCIbKEI=?=", "Content-Type: text/plain; charset=ISO-2022-JP",
        "Content-Transfer-Encoding: 7bit", "", "\x1b$B$\"\x1b(B", "\x1b$BF|"},
       {"Subject: " + a, "Content-Type: text/plain; charset=ISO-2022-JP", "Content-Transfer-Encoding: 7bit",
        "", a, nichi, ""}},
      {"charset on a folded line; the field shows unfolded",
       {"Content-Type: text/plain;", "\tcharset=UTF-8", "Content-Transfer-Encoding: base64", "", "5pel"},
       {"Content-Type: text/plain;\tcharset=UTF-8", "Content-Transfer-Encoding: base64", "", nichi}},
      {"folded subject: one line, a character split across the fold whole",
       {"Subject: =?UTF-8?B?5pel5pys?= and", " =?UTF-8?B?5pc=?=", "\t=?UTF-8?B?pQ==?= x", "", "body"},
       {"Subject: " + Sjis("日本 and 日") + " x", "", "body"}},
      {"indented lines are continuations only after a field",
       {"From foo@example.jp Mon Apr  1", "  indented", "Subject: s", "", "  body"},
       {"From foo@example.jp Mon Apr  1", "  indented", "Subject: s", "", "  body"}},
      {"Shift_JIS 8bit, 7bit and unmarked bodies pass as written",
       {"Content-Type: multipart/mixed; boundary=b", "", "--b", "Content-Type: text/plain; charset=shift_jis",
        "Content-Transfer-Encoding: 8bit", "", thanks, "--b", "Content-Type: text/plain; charset=Shift_JIS",
        "Content-Transfer-Encoding: 7bit", "", thanks, "--b", "Content-Type: text/plain; charset=\"shift_jis\"", "",
        thanks, "=?UTF-8?B?5pel?=", "--b--"},
       {"Content-Type: multipart/mixed; boundary=b", "", "--b", "Content-Type: text/plain; charset=shift_jis",
        "Content-Transfer-Encoding: 8bit", "", thanks, "", "--b", "Content-Type: text/plain; charset=Shift_JIS",
        "Content-Transfer-Encoding: 7bit", "", thanks, "", "--b", "Content-Type: text/plain; charset=\"shift_jis\"",
        "", thanks, "=?UTF-8?B?5pel?=", "--b--"}},
      {"raw Shift-JIS header", {"Subject: " + thanks, "", "x"}, {"Subject: " + thanks, "", "x"}},
      {"EUC-JP quoted-printable with lower-case hexadecimal",
       {"Content-Type: text/plain; charset=euc-jp", "Content-Transfer-Encoding: quoted-printable", "",
        "=c6=fc=CB=DC"},
       {"Content-Type: text/plain; charset=euc-jp", "Content-Transfer-Encoding: quoted-printable", "", Sjis("日本"),
        ""}},
      {"base64 with white space and blank lines inside; a footer after the padding stays",
       {"Content-Type: text/plain; charset=utf-8", "Content-Transfer-Encoding: base64", "", "", "5pel 5py", "",
        "s5pe", "l", "", "-- ", "list footer"},
       {"Content-Type: text/plain; charset=utf-8", "Content-Transfer-Encoding: base64", "", "", Sjis("日本日"), "",
        "-- ", "list footer"}},
      {"base64 up to its padding",
       {"Content-Type: text/plain; charset=utf-8", "Content-Transfer-Encoding: base64", "", "5pc=", "Zm9v"},
       {"Content-Type: text/plain; charset=utf-8", "Content-Transfer-Encoding: base64", "", test::Sub() + test::Sub(),
        "Zm9v"}},
      {"encoding named before the type",
       {"Content-Transfer-Encoding: base64", "Content-Type: text/plain; charset=UTF-8", "", "5pel"},
       {"Content-Transfer-Encoding: base64", "Content-Type: text/plain; charset=UTF-8", "", nichi}},
      {"other header lines between type and encoding",
       {"Content-Type: text/plain; charset=\"utf-8\"", "MIME-Version: 1.0", "Content-Disposition: inline",
        "Content-Transfer-Encoding: quoted-printable", "", "=E6=97=A5=", "=E6=97=A5 a=3Db"},
       {"Content-Type: text/plain; charset=\"utf-8\"", "MIME-Version: 1.0", "Content-Disposition: inline",
        "Content-Transfer-Encoding: quoted-printable", "", nichi + nichi + " a=b", ""}},
      {"names and keywords in any case",
       {"content-type: TEXT/Plain; CHARSET=Utf-8", "content-transfer-encoding: BASE64", "", "5pel"},
       {"content-type: TEXT/Plain; CHARSET=Utf-8", "content-transfer-encoding: BASE64", "", nichi}},
      {"8bit UTF-8 body",
       {"Content-Type: text/plain; charset=utf-8", "Content-Transfer-Encoding: 8bit", "", "日 °"},
       {"Content-Type: text/plain; charset=utf-8", "Content-Transfer-Encoding: 8bit", "", Sjis("日 °"), ""}},
      {"text without transfer encoding, line by line",
       {"Content-Type: text/plain; charset=utf-8", "", "日 °", "x"},
       {"Content-Type: text/plain; charset=utf-8", "", Sjis("日 °"), "x"}},
      {"a type that merely contains \"text\" is no text",
       {"Content-Type: application/octet-stream; name=\"context.txt\"", "Content-Transfer-Encoding: base64", "",
        "5pel"},
       {"Content-Type: application/octet-stream; name=\"context.txt\"", "Content-Transfer-Encoding: base64", "",
        "5pel"}},
      {"unknown transfer encoding passes through",
       {"Content-Type: text/plain", "Content-Transfer-Encoding: x-uuencode", "", "=?UTF-8?B?5pel?="},
       {"Content-Type: text/plain", "Content-Transfer-Encoding: x-uuencode", "", nichi}},
      {"unquoted boundary, unclosed multipart",
       {"Content-Type: multipart/mixed; boundary=b1", "", "--b1", "Content-Type: text/plain; charset=utf-8",
        "Content-Transfer-Encoding: base64", "", "5pel", "", "trailing text."},
       {"Content-Type: multipart/mixed; boundary=b1", "", "--b1", "Content-Type: text/plain; charset=utf-8",
        "Content-Transfer-Encoding: base64", "", nichi, "", "trailing text."}},
      {"header lines inside a body are body text",
       {"Content-Type: text/plain", "", "Content-Transfer-Encoding: base64", "", "5pel"},
       {"Content-Type: text/plain", "", "Content-Transfer-Encoding: base64", "", "5pel"}},
      {"a part header running to the end has no body",
       {"Subject: x", "Content-Type: text/plain; charset=utf-8", "Content-Transfer-Encoding: quoted-printable"},
       {"Subject: x", "Content-Type: text/plain; charset=utf-8", "Content-Transfer-Encoding: quoted-printable"}},
      {"a line of a dot is text like any other", {"a", ".", "..", "b"}, {"a", ".", "..", "b"}},
      {"embedded message",
       {"Content-Type: message/rfc822", "", "Subject: =?UTF-8?B?5pel?=", "Content-Type: text/plain; charset=utf-8",
        "Content-Transfer-Encoding: base64", "", "5pel"},
       {"Content-Type: message/rfc822", "", "Subject: " + nichi, "Content-Type: text/plain; charset=utf-8",
        "Content-Transfer-Encoding: base64", "", nichi}},
  };
  // Each case is decoded twice, with CR LF and with LF line ends, and both runs must give the same
  // CR LF output.
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeMail(Mail(c.in)), Mail(c.out)) << c.what;
    EXPECT_EQ(DecodeMail(Mail(c.in, "\n")), Mail(c.out)) << c.what << " (LF line ends)";
  }
}

// HTML is shown as text, with its tags and style block dropped and its entities resolved. The
// exception is an HTML part that has a plain text part beside it inside multipart/alternative: it
// keeps its markup, with only the quoted-printable decoded.
TEST(MailDecoder, HtmlShowsItsTextUnlessPlainTextIsTheAlternative) {
  const std::vector<std::string> htmlPart = {"Content-Type: text/html; charset=utf-8",
                                             "Content-Transfer-Encoding: quoted-printable", "",
                                             "<p>=E6=97=A5&amp;</p><style>p{}</style>"};
  // Builds a multipart of the given type with a boundary of b, optionally starting with a plain
  // text part before the HTML part.
  auto mail = [&](const std::string& type, bool withPlain) {
    std::vector<std::string> in = {"Content-Type: " + type + "; boundary=\"b\"", "", "--b"};
    if (withPlain) in.insert(in.end(), {"Content-Type: text/plain; charset=utf-8", "", "plain", "--b"});
    in.insert(in.end(), htmlPart.begin(), htmlPart.end());
    in.push_back("--b--");
    return Mail(in);
  };
  // A blank line, then the decoded text with "&amp;" turned into "&" and the style content gone,
  // then one more line end before the closing boundary.
  const std::string text = "\r\n" + Sjis("日") + "&\r\n\r\n--b--";
  EXPECT_NE(DecodeMail(mail("multipart/alternative", false)).find(text), std::string::npos);
  EXPECT_NE(DecodeMail(mail("multipart/mixed", true)).find(text), std::string::npos);  // plain text beside, no alternative
  EXPECT_NE(DecodeMail(mail("multipart/alternative", true)).find("<p>" + Sjis("日") + "&amp;</p><style>"),
            std::string::npos);
  // A single-part HTML mail, and one nested below an alternative to plain text.
  EXPECT_EQ(DecodeMail(Mail(htmlPart)), Mail({htmlPart[0], htmlPart[1], "", Sjis("日") + "&", ""}));
  // The HTML part sits inside multipart/related, which is itself inside an alternative with a
  // plain part. The test expects its markup to remain.
  const std::string nested = DecodeMail(Mail(
      {"Content-Type: multipart/alternative; boundary=a", "", "--a", "Content-Type: text/plain", "", "plain", "--a",
       "Content-Type: multipart/related; boundary=r", "", "--r", htmlPart[0], htmlPart[1], "", htmlPart[3], "--r--",
       "--a--"}));
  EXPECT_NE(nested.find("<p>"), std::string::npos);
}

// File name parameters split into numbered sections, some percent-encoded with a charset prefix
// and spread over folded lines, must come out joined as one quoted plain value. Other parameters,
// such as size, must stay after it.
TEST(MailDecoder, FileNamesInSectionsAndCharsetsShowDecoded) {
  const std::string out = DecodeMail(Mail({
      "Content-Type: multipart/mixed; boundary=b", "", "--b",
      "Content-Type: application/octet-stream;", " name*0*=iso-2022-jp''%1B%24BF%7CK%5C%1B%28B; name*1=.txt",
      "Content-Disposition: attachment;", " filename*0*=UTF-8''%E6%97%A5;", "\tfilename*1*=%E6%9C%AC.txt; size=3",
      "Content-Disposition: inline; filename=\"=?UTF-8?B?5pel?=.txt\"", "", "AAAA", "--b--"}));
  EXPECT_NE(out.find("Content-Type: application/octet-stream; name=\"" + Sjis("日本") + ".txt\"\r\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("Content-Disposition: attachment; filename=\"" + Sjis("日本") + ".txt\"; size=3\r\n"),
            std::string::npos);
  // An encoded word inside a quoted value is decoded too, and the quotes stay.
  EXPECT_NE(out.find("filename=\"" + Sjis("日") + ".txt\""), std::string::npos);  // an encoded word in quotes
}

// A charset the decoder cannot convert leaves its bytes as they are. One note at the very top
// names each such charset once, in the order first seen.
TEST(MailDecoder, UnknownCharsetShowsBytesAndSaysSoOnce) {
  MailDecoder decoder;
  decoder.Decode(Mail({"Subject: =?x-mac-klingon?B?k/o=?=", "Content-Type: multipart/mixed; boundary=b", "", "--b",
                       "Content-Type: text/plain; charset=x-mac-klingon", "Content-Transfer-Encoding: base64", "",
                       "k/o=", "--b", "Content-Type: text/plain; charset=\"X-MAC-KLINGON\"", "", "\x93\xfa", "--b",
                       "Content-Type: text/plain; charset=unknown-8bit", "", "\x93\xfa", "--b--"}));
  const std::string& out = decoder.Output();
  // "X-MAC-KLINGON" adds no second entry, so names are compared without regard to case.
  EXPECT_EQ(decoder.UnknownCharsets(), (std::vector<std::string>{"x-mac-klingon", "unknown-8bit"}));
  const std::string note = Sjis("変換できない文字コードがあります（x-mac-klingon、unknown-8bit）。"
                                "その部分は元のバイトのまま表示しています。") + "\r\n";
  EXPECT_TRUE(out.starts_with(note + "Subject: \x93\xfa\r\n")) << out;
  // The search starts at offset 1, so the note may appear only at offset 0.
  EXPECT_EQ(out.find(note, 1), std::string::npos);
  ASSERT_EQ(decoder.TextBodies().size(), 3u);
  // TextBodies records where each body's text sits in Output. The base64 body and the two raw
  // bodies all start with the same two bytes.
  for (const TextBody& body : decoder.TextBodies()) EXPECT_EQ(out.substr(body.Offset, body.Length).substr(0, 2), "\x93\xfa");
}

// Seven multiparts, each nested in the one before it. Their boundaries are 150 to 156 characters
// long and given on folded lines. The text part sits in the innermost multipart.
TEST(MailDecoder, ManyNestedAndLongBoundaries) {
  std::vector<std::string> in = {"Subject: nest"};
  std::vector<std::string> names;
  for (int i = 0; i < 7; ++i) {
    names.push_back(std::string(150 + i, static_cast<char>('a' + i)));
    in.push_back("Content-Type: multipart/mixed;");
    in.push_back(" boundary=\"" + names.back() + "\"");
    in.push_back("");
    in.push_back("--" + names.back());
  }
  in.insert(in.end(), {"Content-Type: text/plain; charset=utf-8", "Content-Transfer-Encoding: base64", "", "5pel"});
  for (int i = 6; i >= 0; --i) in.push_back("--" + names[static_cast<std::size_t>(i)] + "--");

  MailDecoder decoder;
  decoder.Decode(Mail(in));
  EXPECT_EQ(decoder.Boundaries(), names);
  // Each header after an opening line is a part of the multipart before it.
  const auto& parts = decoder.Parts();
  ASSERT_EQ(parts.size(), 8u);
  // Parts are listed in the order their headers appear, so each part's parent is the part just
  // before it, and the root's parent is -1.
  for (std::size_t i = 0; i < parts.size(); ++i) EXPECT_EQ(parts[i].Parent, static_cast<int>(i) - 1) << i;
  EXPECT_EQ(parts[7].Kind, kPartText);
  // The decoded text is followed by the innermost closing boundary, which is written first among
  // the closings.
  EXPECT_NE(decoder.Output().find("\r\n\r\n" + Sjis("日") + "\r\n--" + names[6] + "--"), std::string::npos);
}

// Counts that once made decoding slow (items looked up one by one, a converter opened per
// word, a quoted tag read to the end per tag) decode as a few of them do.
TEST(MailDecoder, ThousandsOfParametersWordsAndCharsetsDecodeAsAFewDo) {
  // Each input repeats one construct 20,000 times; the expected outputs check the result, not the
  // time taken.
  constexpr int kCount = 20'000;
  const std::string nichi = Sjis("日");
  std::string params, paramsShown, extended, extendedShown;
  for (int i = 0; i < kCount; ++i) {
    const std::string name = "p" + std::to_string(i);
    params += "; " + name + "=v";
    extended += "; " + name + "*=utf-8''%E6%97%A5";
    extendedShown += "; " + name + "=\"" + nichi + "\"";
  }
  // "日" in six charsets, each through its own converter.
  const char* words[] = {"=?euc-jp?Q?=C6=FC?=",   "=?shift_jis?Q?=93=FA?=", "=?utf-8?Q?=E6=97=A5?=",
                         "=?gbk?Q?=C8=D5?=",       "=?big5?Q?=A4=E9?=",     "=?iso-2022-jp?B?GyRCRnwbKEI=?="};
  std::string cycling, cyclingShown;
  for (int i = 0; i < kCount; ++i) {
    cycling += std::string("X: ") + words[i % 6] + "\r\n";
    cyclingShown += "X: " + nichi + "\r\n";
  }
  std::string strayQuotes;
  // Each "<a'>'" loses its tag and keeps the apostrophe after it, so the body becomes kCount
  // apostrophes.
  for (int i = 0; i < kCount; ++i) strayQuotes += "<a'>'";  // each tag's quote stays open

  EXPECT_EQ(DecodeMail("Content-Type: text/plain" + params + "\r\n\r\nbody\r\n"),
            "Content-Type: text/plain" + params + "\r\n\r\nbody\r\n");
  EXPECT_EQ(DecodeMail("Content-Type: text/plain" + extended + "\r\n\r\nbody\r\n"),
            "Content-Type: text/plain" + extendedShown + "\r\n\r\nbody\r\n");
  EXPECT_EQ(DecodeMail(cycling + "\r\nbody\r\n"), cyclingShown + "\r\nbody\r\n");
  EXPECT_EQ(DecodeMail("Content-Type: text/html\r\n\r\n" + strayQuotes + "\r\n"),
            "Content-Type: text/html\r\n\r\n" + std::string(kCount, '\'') + "\r\n");

  // Thousands of unknown charsets: the note names the first few, the decoder keeps a few dozen.
  std::string unknown;
  // Each word carries a different unknown charset. Encoded words separated only by white space
  // join without that space, so "=?x-unknown-0?Q?a?= =?x-unknown-1?Q?a?= " shows as "aa ", with
  // the trailing space kept.
  for (int i = 0; i < kCount; ++i) unknown += "=?x-unknown-" + std::to_string(i) + "?Q?a?= ";
  MailDecoder decoder;
  ASSERT_TRUE(decoder.Decode("Subject: " + unknown + "\r\n"));
  // UnknownCharsets keeps at most MailCharsets::kMaxUnknownNames names, however many there are.
  // The note lists five, then an ellipsis.
  EXPECT_EQ(decoder.UnknownCharsets().size(), MailCharsets::kMaxUnknownNames);
  EXPECT_EQ(decoder.UnknownCharsets()[1], "x-unknown-1");
  EXPECT_TRUE(decoder.Output().starts_with(
      Sjis("変換できない文字コードがあります（x-unknown-0、x-unknown-1、x-unknown-2、x-unknown-3、x-unknown-4、…）")))
      << decoder.Output().substr(0, 200);
  EXPECT_NE(decoder.Output().find("Subject: " + std::string(kCount, 'a') + " \r\n"), std::string::npos);
}

// Esc and closing the window set the stop flag while a big mail is decoded on a worker:
// the decoding gives up, before it starts or midway, and leaves nothing.
TEST(MailDecoder, AStopIsHonouredAndLeavesNothing) {
  // Repeats a quoted-printable EUC-JP part until the mail passes 10 MB, giving well over ten
  // thousand text bodies, so decoding takes long enough to be stopped midway.
  std::string part =
      "--b\r\nContent-Type: text/plain; charset=euc-jp\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n";
  for (int i = 0; i < 20; ++i) part += "=C6=FC=CB=DC abc=\r\n=C6=FC\r\n";
  std::string mail = "Subject: big\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n";
  while (mail.size() < 10'000'000) mail += part;
  mail += "--b--\r\n";

  MailDecoder decoder;
  std::atomic<bool> stop{false};
  // Passing a flag that is never set must give the same result as DecodeMail without a flag.
  ASSERT_TRUE(decoder.Decode(mail, &stop));  // a flag never set changes nothing
  const std::string whole = decoder.Output();
  EXPECT_EQ(whole, DecodeMail(mail));
  EXPECT_GT(decoder.TextBodies().size(), 10'000u);

  // With the flag already set, Decode returns false and clears both Output and TextBodies, even
  // though the decoder held a full result before.
  stop.store(true);
  EXPECT_FALSE(decoder.Decode(mail, &stop));
  EXPECT_TRUE(decoder.Output().empty());
  EXPECT_TRUE(decoder.TextBodies().empty());
  EXPECT_EQ(DecodeMail(mail, &stop), "");

  // Set while the worker decodes: it must give up rather than finish.
  stop.store(false);
  // started shows that the worker is running. finished starts out true, so only a false returned
  // by Decode can pass the final check. join() makes the worker's write visible before finished is
  // read.
  std::atomic<bool> started{false};
  bool finished = true;
  std::thread worker([&] {
    started.store(true);
    finished = decoder.Decode(mail, &stop);
  });
  while (!started.load()) std::this_thread::yield();
  // The short sleep lets Decode get past its start, so the stop is seen midway rather than at
  // entry.
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  stop.store(true);
  worker.join();
  EXPECT_FALSE(finished);
  EXPECT_TRUE(decoder.Output().empty());
}

TEST(MailDecoder, BadInputNeverBreaks) {
  // Empty input is the only input that gives empty output. Anything else gains a final CR LF; a
  // lone CR counts as one line end.
  EXPECT_EQ(DecodeMail(""), "");
  EXPECT_EQ(DecodeMail("."), ".\r\n");
  EXPECT_EQ(DecodeMail("\r"), "\r\n");
  EXPECT_EQ(DecodeMail("x"), "x\r\n");  // a last line without its end still counts
  // A NUL byte in the middle of a line passes through unchanged.
  EXPECT_EQ(DecodeMail(std::string("a\0b", 3)), std::string("a\0b\r\n", 5));

  // A 30 MB line passes unchanged.
  std::string huge(30'000'000, 'A');  // NOLINT(bugprone-string-constructor): meant to be huge
  EXPECT_EQ(DecodeMail(huge).size(), huge.size() + 2);

  // Random mixtures of mail fragments.
  const char* pieces[] = {"Content-Type: text/plain; charset=utf-8\r\n", "Content-Type: multipart/mixed; boundary=\"b\"\r\n",
                          "Content-Transfer-Encoding: base64\r\n", "Content-Transfer-Encoding: quoted-printable\r\n",
                          "Content-Transfer-Encoding: 7bit\r\n", "\r\n", "\n", "\r", "--b\r\n", "--b--\r\n", "5pel",
                          "=E6=97=", "=?UTF-8?B?", "?=", "\x1b$B", "\x1b(B", "&#12", ";", ".\r\n", "\xE6\x97", " ", "\t"};
  // The fixed seed makes the 3000 rounds the same on every run.
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    std::string mail;
    const int count = static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) {
      // One pick in four is a random byte, the rest are mail fragments, so many rounds have broken
      // headers, encodings and boundaries.
      if (random() % 4 == 0) {
        mail += static_cast<char>(random() % 256);
      } else {
        mail += pieces[random() % std::size(pieces)];
      }
    }
    const std::string out = DecodeMail(mail);
    // Output may be empty only when the input was empty.
    if (!mail.empty()) {
      EXPECT_FALSE(out.empty()) << round;
    }
  }
}

}  // namespace
}  // namespace tyld::mail
