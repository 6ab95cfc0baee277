/*
 * Checks how command lines become actions, using tables of inputs that each run through a parser
 * and are compared with the expected action and text. ParseStartupCommand takes a whole argument
 * list, while ParseInstanceLine takes one line plus the folder that relative names are resolved
 * against. The parsers' results are compared directly, so no window or document is opened.
 */
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "desktop/handover/CommandLine.h"

TEST(CommandLineTest, StartupSwitches) {
    struct Case {
        QStringList args;
        StartupCommand::Action action;
        QString value;
    };
    const Case cases[] = {
        {{}, StartupCommand::none, {}},
        {{"/home/u/a.cur"}, StartupCommand::open, {}},
        {{"/librarian:\"Folder A\""}, StartupCommand::librarian, "Folder A"},
        {{"x.cur", "/librarian:Lib"}, StartupCommand::librarian, "Lib"},
        // With both switches the deletion wins and the librarian action does not happen.
        {{"/librarian:Lib", "/delpatch:/var/cache/p.bin"}, StartupCommand::delpatch, "/var/cache/p.bin"},
        // Switches are case-sensitive, as the forwarded-line rule is.
        {{"/Librarian:Lib"}, StartupCommand::open, {}},
    };
    for (const Case& c : cases) {
        const StartupCommand cmd = ParseStartupCommand(c.args);
        EXPECT_EQ(cmd.action, c.action) << c.args.join(' ').toStdString();
        // Only the field that belongs to the expected action is compared; for none, the action
        // alone is checked.
        if (c.action == StartupCommand::librarian) {
            EXPECT_EQ(cmd.librarianFolder, c.value);
        } else if (c.action == StartupCommand::delpatch) {
            EXPECT_EQ(cmd.delpatchFile, c.value);
        } else if (c.action == StartupCommand::open) {
            // Open keeps the whole argument list as paths, so the unrecognised "/Librarian:Lib"
            // must come back as a path too.
            EXPECT_EQ(cmd.paths, c.args);
        }
    }
}

TEST(CommandLineTest, ForwardedLines) {
    struct Case {
        QString line;
        InstanceLine::Action action;
        QString text;
    };
    const Case cases[] = {
        {"", InstanceLine::nothing, {}},
        {"   ", InstanceLine::nothing, {}},
        {"  /home/u/a.cur  ", InstanceLine::open, "/home/u/a.cur"},
        {"\"/home/u/my file.cur\"", InstanceLine::open, "/home/u/my file.cur"},
        {"b.cur", InstanceLine::open, "/home/u/dir/b.cur"},
        {"../b.cur", InstanceLine::open, "/home/u/b.cur"},
        {"HTTP://example.com/x.png", InstanceLine::open, "HTTP://example.com/x.png"},
        {"www.example.com", InstanceLine::open, "www.example.com"},
        {"/librarian:\"My Folder\"", InstanceLine::librarian, "My Folder"},
        {"/Librarian:My Folder", InstanceLine::open, "/Librarian:My Folder"},
    };
    for (const Case& c : cases) {
        // The folder matters only for relative names: "../b.cur" becomes "/home/u/b.cur", while
        // full paths and web addresses keep their text.
        const InstanceLine l = ParseInstanceLine(c.line, "/home/u/dir");
        EXPECT_EQ(l.action, c.action) << c.line.toStdString();
        EXPECT_EQ(l.text, c.text) << c.line.toStdString();
    }
}

// A second start's argument, taken as given: a launcher's quotes around an address or a relative
// name are read as a shell would have read them.
TEST(CommandLineTest, QuotedArgumentsReadUnquoted) {
    const std::pair<QString, QString> cases[] = {
        {"\"/home/u/my file.cur\"", "/home/u/my file.cur"},
        {"\"../b.cur\"", "/home/u/b.cur"},
        {"\"http://127.0.0.1:9/a.cur\"", "http://127.0.0.1:9/a.cur"},
        {"\"www.example.com/a.cur\"", "www.example.com/a.cur"},
    };
    for (const auto& [line, text] : cases) EXPECT_EQ(ParseInstanceLine(line, "/home/u/dir", true).text, text) << line.toStdString();
}

TEST(CommandLineTest, ForwardedLineIsCutAt511Characters) {
    // The leading slash makes this 600-character line a full path, so no folder is put in front
    // and the result's size is the cut length itself.
    const QString longLine = QStringLiteral("/") + QString(599, QLatin1Char('a'));
    const InstanceLine l = ParseInstanceLine(longLine, "/");
    ASSERT_EQ(l.action, InstanceLine::open);
    EXPECT_EQ(l.text.size(), kInstanceLineMax);
    // A character outside the basic plane straddling the limit is dropped whole.
    QString wide = QString(510, QLatin1Char('a'));
    // This character takes two UTF-16 units, making 512 in all; a plain cut at 511 would keep half
    // of it.
    wide += QString::fromUcs4(U"\U0001F600");
    // The limit applies before the folder is added: the result has 3 + 510 = 513 characters.
    EXPECT_EQ(ParseInstanceLine(wide, "/x").text, "/x/" + QString(510, QLatin1Char('a')));
}
