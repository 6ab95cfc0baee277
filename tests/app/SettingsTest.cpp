/*
 * Checks how the program's settings travel between the ini files, the secret store and the globals
 * the program works with. Tests of a whole start seed a file in a sandbox, call the load, compare
 * g_settings and the global lists, then save and look into the file again. The load has to come
 * before the save, since a save without one writes nothing. The globals outlive a test, so a Reset
 * of the sandbox comes before a load that plays the next start. The parsing and merging functions
 * are called directly with tables of cases and need no sandbox.
 */
#include <gtest/gtest.h>

#include <QSettings>

#include "AppTestSupport.h"

using apptest::SettingsSandbox;

namespace {

// Key is "section/name". An absent key gives an invalid QVariant, which toString() turns into ""
// and toInt() into 0, so a check that a key is missing has to ask isValid().
QVariant Stored(const QString& ini, const QString& key) { return QSettings(ini, QSettings::IniFormat).value(key); }

}  // namespace

// A first start writes every value with its default at exit; the next start reads them back.
TEST(SettingsTest, FirstStartWritesDefaultsThatReadBack) {
    SettingsSandbox box;
    LoadSettings(box.Env());
    SaveSettings(box.Env());

    const CAppSettings defaults;
    CAppSettings copy = defaults;
    // The references hold untyped pointers into copy, so copy must live as long as refs, and
    // r.type decides which cast of r.value is right.
    const std::vector<SettingRef> refs = BindSettings(copy);
    // Keeps the loop below from passing on an empty or shortened table.
    ASSERT_GT(refs.size(), 300u);
    QSettings file(box.AppIni(), QSettings::IniFormat);
    for (const SettingRef& r : refs) {
        const QString key = QString::fromLatin1(r.section) + "/" + r.name;
        ASSERT_TRUE(file.contains(key)) << key.toStdString();
        if (r.name.endsWith("TrashDirIconIndex")) continue;  // forced along with the default icon file
        // Values are compared for integers and colours only; for a setting of another type the
        // loop proves no more than that its key was written.
        if (r.type == SettingRef::Int) {
            EXPECT_EQ(file.value(key).toInt(), *static_cast<int*>(r.value)) << key.toStdString();
        } else if (r.type == SettingRef::Colour) {
            EXPECT_EQ(file.value(key).toString(), QString::number(*static_cast<uint32_t*>(r.value))) << key.toStdString();
        }
    }
    EXPECT_EQ(file.value("SelectFilterList/1").toString(), "*.*");
    // The lists are written with all their slots up to 50, even when there are no favourites to
    // put in them.
    EXPECT_TRUE(file.contains("FavoriteList/50"));
    // The stored text differs from the value in memory here: the file holds "@", and the load
    // below gives "{filename}".
    EXPECT_EQ(file.value("specs/HeaderString").toString(), "@");
    // 15461355 is 0xEBEBEB, that is 235 * 65536 + 235 * 256 + 235.
    EXPECT_EQ(file.value("prefs/TransparentColor1").toString(), QString("15461355")) << "colours are decimal strings";

    box.Reset();
    LoadSettings(box.Env());
    EXPECT_EQ(g_settings.JpegQuality, 80);
    EXPECT_EQ(g_settings.ReorganiseAuto, 1);
    EXPECT_EQ(g_settings.GridColor, 10526880u);
    EXPECT_EQ(g_settings.HeaderString, "{filename}");
    EXPECT_EQ(g_settings.FooterString, "{pathname}|{date}  {time}  -  Page {page}");
    EXPECT_EQ(g_astrSelectFilters, QStringList{"*.*"});
    EXPECT_EQ(g_settings.CreateFormatFromImage[1], 1);
    EXPECT_EQ(g_settings.CreateFormatFromImage[2], 0);
}

TEST(SettingsTest, ClampsAndReadRules) {
    SettingsSandbox box;
    {
        // The block ends before the load so that the destructor of QSettings has written the
        // values to the file by then.
        QSettings f(box.AppIni(), QSettings::IniFormat);
        f.setValue("specs/LibrarianSeparatorH", 10);
        f.setValue("specs/LibrarianSeparatorV", 51);
        f.setValue("prefs/GridColor", "not a number");
        f.setValue("prefs/TransparentColor1", "12abc");
        f.setValue("prefs/JpegQuality", "eighty");  // not an integer: the default
        f.setValue("rss/UnreadNews", "12;15");
        f.setValue("rss/News2", "second");
        f.setValue("FavoriteList/1", "a|/x");
        f.setValue("FavoriteList/2", "b|/y");
        f.setValue("FavoriteList/4", "d|/w");  // after an empty "3": lost
        f.setValue("SelectFilterList/1", "*.cur");
        f.setValue("SelectFilterList/2", "*.*");
        f.setValue("folders/ActualDir", "/somewhere");
    }
    LoadSettings(box.Env());
    // A separator position below the minimum is raised to it, not replaced by the default: 10
    // becomes 50, while 51 stays.
    EXPECT_EQ(g_settings.LibrarianSeparatorH, 50);
    EXPECT_EQ(g_settings.LibrarianSeparatorV, 51);
    // Colours read by their leading digits: "not a number" has none and gives 0, "12abc" gives 12.
    // An integer setting such as JpegQuality falls back to its default instead.
    EXPECT_EQ(g_settings.GridColor, 0u);
    EXPECT_EQ(g_settings.TransparentColor1, 12u);
    EXPECT_EQ(g_settings.JpegQuality, 80);
    // A number counts only when a separator follows it. In "12;15" the 15 has none and is dropped;
    // the save closes the list with a "." so that its last number reads back.
    EXPECT_EQ(g_adwUnreadNews, QList<uint32_t>{12});
    // An empty News1 does not end this list, unlike the favourites, which stop at the first empty
    // slot.
    EXPECT_EQ(g_astrNewsHeadlines, QStringList{"second"});
    EXPECT_EQ(g_astrFavorites, (QStringList{"a|/x", "b|/y"}));
    // "*.*" comes first after a load, though the file had it second.
    EXPECT_EQ(g_astrSelectFilters, (QStringList{"*.*", "*.cur"}));
    // Used by this start only: read, then erased in the file.
    EXPECT_EQ(g_settings.ActualDir, "/somewhere");
    // No save has run yet, so the load itself changed the file. A missing key would also read as
    // "" here.
    EXPECT_EQ(Stored(box.AppIni(), "folders/ActualDir").toString(), "");
    // The first start of this version rebuilds the librarian's folders once.
    EXPECT_EQ(g_settings.RebuildNewLibrarianFolders, 1);
    EXPECT_EQ(Stored(box.AppIni(), "specs/LibrarianUpgradeDone").toInt(), 1);

    // At most 50 entries of a list persist.
    g_astrFavorites.clear();
    for (int k = 1; k <= 51; ++k) g_astrFavorites << QStringLiteral("f%1|/p").arg(k);
    g_adwUnreadNews = {12, 15, 18};
    SaveSettings(box.Env());
    EXPECT_EQ(Stored(box.AppIni(), "FavoriteList/50").toString(), "f50|/p");
    // Entry 51 must have no key at all, hence isValid() and not a comparison with "".
    EXPECT_FALSE(Stored(box.AppIni(), "FavoriteList/51").isValid());
    EXPECT_EQ(Stored(box.AppIni(), "rss/UnreadNews").toString(), "12;15;18.");
    EXPECT_EQ(ParseUnreadNews("12;15;18."), (QList<uint32_t>{12, 15, 18}));
}

TEST(SettingsTest, LibrarianRootFromLocation) {
    struct Case {
        QString location, root, storedLocation;
    };
    // An absolute location becomes the root, with a slash added if it lacks one. A relative one is
    // passed over for the default root but keeps its text. Only the empty one is filled in,
    // without the closing slash.
    const Case cases[] = {
        {"/media/cursors", "/media/cursors/", "/media/cursors"},
        {"/media/cursors/", "/media/cursors/", "/media/cursors/"},
        {"Media", "/docs/Vantrel Librarian/", "Media"},
        {"", "/docs/Vantrel Librarian/", "/docs/Vantrel Librarian"},
    };
    for (const Case& c : cases) {
        // A copy, because ComputeLibrarianRoot may change its first argument and c is const.
        QString location = c.location;
        EXPECT_EQ(ComputeLibrarianRoot(location, "/docs"), c.root) << c.location.toStdString();
        EXPECT_EQ(location, c.storedLocation);
    }
}

TEST(SettingsTest, DerivedFoldersAreMadeAndTheEmptyLocationIsStored) {
    SettingsSandbox box;
    LoadSettings(box.Env());
    EXPECT_EQ(g_strLibrarianRoot, box.Documents() + "/Vantrel Librarian/");
    EXPECT_TRUE(QDir(g_strLibrarianRoot).exists());
    EXPECT_TRUE(QDir(g_strPreviewTempDir).exists());
    EXPECT_EQ(g_settings.CurrentOpenDirectory, g_strLibrarianRoot + "Cursors");
    EXPECT_TRUE(g_settings.EmptyTrashDirIconFileName.endsWith("/bin/vtlibico.dll"));
    EXPECT_EQ(g_settings.FullTrashDirIconIndex, 2);
    SaveSettings(box.Env());
    // The location goes to the maker-wide file, not to the program's own.
    EXPECT_EQ(Stored(box.MakerIni(), "folders/LibrarianLocation").toString(), box.Documents() + "/Vantrel Librarian");
}

// A run that ends before the settings were read leaves the stored ones in place.
TEST(SettingsTest, NoSaveBeforeLoad) {
    SettingsSandbox box;
    { QSettings(box.AppIni(), QSettings::IniFormat).setValue("prefs/JpegQuality", 33); }
    // Differs from the stored 33, so a save that went ahead would show as 90 in the file.
    g_settings.JpegQuality = 90;
    SaveSettings(box.Env());
    EXPECT_EQ(Stored(box.AppIni(), "prefs/JpegQuality").toInt(), 33);
}

TEST(SettingsTest, ProxyPasswordLivesInTheSecretStore) {
    SettingsSandbox box;
    const QString key = QString::fromLatin1(kProxyPasswordKey);
    {
        CProfileStore maker(box.MakerIni());
        maker.WriteProfileString(kProxySection, "UseProxyAuthentication", "1");
        maker.WriteProfileString(kProxySection, "ProxyAuthenticationLogin", "joe");
        maker.WriteProfileString(kProxySection, "ProxyAuthenticationPassword", "s3cret");
    }
    box.Reset();
    // An old clear-text password is moved into the store and erased from the file.
    EXPECT_EQ(LoadProxySettings(GetMakerProfile(), &box.secrets), ProxySecretStatus::stored);
    EXPECT_EQ(g_settings.UseProxyAuthentication, 1);
    EXPECT_EQ(g_settings.ProxyAuthenticationLogin, "joe");
    EXPECT_EQ(box.secrets.values[key], "s3cret");
    // Searches the raw bytes, so the password is found under whatever key or in whatever leftover
    // text it might remain.
    const std::vector<uint8_t> bytes = orvtest::ReadAll(box.dir / "Vantrel.ini");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("s3cret"), std::string::npos);

    // Next start: read from the store on first use.
    box.Reset();
    LoadProxySettings(GetMakerProfile(), &box.secrets);
    EXPECT_EQ(GetProxyPassword(), "s3cret");
    // A changed password goes to the store at exit, and only then.
    const int writes = box.secrets.writes;
    // Nothing was changed since the load. The count of writes is compared because storing the same
    // password again would not show in the value.
    SaveProxySettings(GetMakerProfile(), &box.secrets);
    EXPECT_EQ(box.secrets.writes, writes);
    SetProxyPassword("n3w");
    EXPECT_EQ(SaveProxySettings(GetMakerProfile(), &box.secrets), ProxySecretStatus::stored);
    EXPECT_EQ(box.secrets.values[key], "n3w");
}

// Without a secret store the password an earlier version left in the file stays there (erased, it
// would be lost at the next start), the user is told once, and a store reachable later takes it.
TEST(SettingsTest, ProxyPasswordWithoutSecretStoreStaysInTheFileUntilAStoreTakesIt) {
    SettingsSandbox box;
    {
        CProfileStore maker(box.MakerIni());
        maker.WriteProfileString(kProxySection, "ProxyAuthenticationPassword", "s3cret");
    }
    QStringList told;
    // The hook holds a reference to the local list told, so it must be taken out before the test
    // returns.
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        told << text;
        return kIdOk;
    });
    box.Reset();
    box.secrets.available = false;
    EXPECT_EQ(LoadProxySettings(GetMakerProfile(), &box.secrets), ProxySecretStatus::notStored);
    EXPECT_EQ(GetProxyPassword(), "s3cret");
    EXPECT_EQ(SaveProxySettings(GetMakerProfile(), &box.secrets), ProxySecretStatus::notStored);
    const std::vector<uint8_t> bytes = orvtest::ReadAll(box.dir / "Vantrel.ini");
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("s3cret"), std::string::npos) << "kept where it was";
    // The load and the save both failed to store the password, yet only one message came.
    EXPECT_EQ(told.size(), 1) << told.join(" / ").toStdString();
    // Once a store is reachable the password reaches it and leaves the file.
    box.secrets.available = true;
    // The password was not changed in this run, but as it never reached a store the save tries
    // again.
    EXPECT_EQ(SaveProxySettings(GetMakerProfile(), &box.secrets), ProxySecretStatus::stored);
    EXPECT_EQ(box.secrets.values[QString::fromLatin1(kProxyPasswordKey)], "s3cret");
    const std::vector<uint8_t> after = orvtest::ReadAll(box.dir / "Vantrel.ini");
    EXPECT_EQ(std::string(after.begin(), after.end()).find("s3cret"), std::string::npos);
    SetMessageBoxHook({});
}

TEST(SettingsTest, ProxyServerSetting) {
    struct Case {
        QString text, protocol, host;
        int port;
    };
    // Fields are split at ";" and trimmed, and the first five are searched for "protocol=". Text
    // with no matching field is taken whole as host and port, parted at the colon before the port,
    // so "HTTP=web:3128" gives the host "HTTP=web". Without a port the result is 0.
    const Case cases[] = {
        {"proxy.example:8080", "http", "proxy.example", 8080},
        {"proxy.example:8080", "ftp", "proxy.example", 8080},
        {"  http=web:3128;ftp=files:21  ", "ftp", "files", 21},
        {"http=web:3128;ftp=files:21", "http", "web", 3128},
        {"HTTP=web:3128", "http", "HTTP=web", 3128},  // names compare exactly
        {"a=1;b=2;c=3;d=4;e=5;http=late:99", "http", "a=1;b=2;c=3;d=4;e=5;http=late", 99},  // sixth field not looked at
        {"", "http", "", 0},
        {"host", "http", "host", 0},
    };
    for (const Case& c : cases) {
        QString host;
        // Starts at -1 so that an expected 0 proves the parser set the port itself.
        int port = -1;
        ParseProxyServerSetting(c.text, c.protocol, host, port);
        EXPECT_EQ(host, c.host) << c.text.toStdString();
        EXPECT_EQ(port, c.port) << c.text.toStdString();
    }
}

// A stored list (favourites, the Recently Used box) written by this run over what another
// instance wrote since this one read it: the other's additions and removals stay, this run's own
// additions and removals are made.
TEST(SettingsTest, StoredListsMergeWithWhatAnotherInstanceWrote) {
    struct Case {
        const char* what;
        QStringList read, mine, onDisk, merged;
    } const cases[] = {
        {"added there", {"a", "c"}, {"a", "c"}, {"a", "b", "c"}, {"a", "b", "c"}},
        {"added here and there", {"a"}, {"a", "x"}, {"b", "a"}, {"b", "a", "x"}},
        {"removed here", {"a", "b"}, {"b"}, {"a", "b", "n"}, {"b", "n"}},
        {"removed there", {"a", "b"}, {"a", "b", "x"}, {"b"}, {"b", "x"}},
        {"moved to the top here", {"a", "b"}, {"b", "a"}, {"a", "b"}, {"b", "a"}},
        {"a repeated entry added here and there", {"a", "a"}, {"a", "a", "x"}, {"a", "a", "a"}, {"a", "a", "a", "x"}},
        {"a repeated entry removed there", {"a", "a"}, {"a", "a", "x"}, {"a"}, {"a", "x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Repeated entries are counted, not treated as a set: with "a" twice when read, once on
        // disk and twice here beside a new "x", one "a" was removed there, and the result is "a",
        // "x".
        EXPECT_EQ(MergeStoredList(c.read, c.mine, c.onDisk), c.merged);
    }
    QStringList many;
    for (int k = 0; k < 60; ++k) many << QString::number(k);
    // The merge itself keeps to the limit of 50: 60 entries on disk and one from here still give
    // 50.
    EXPECT_EQ(MergeStoredList({}, {"mine"}, many).size(), 50);
}

// Values the Preferences would refuse, stored in the file by hand: each reads as its default.
TEST(SettingsTest, ValuesOutOfTheirRangeReadAsTheDefault) {
    struct Case {
        const char* key;
        int stored;
        // A pointer to member, so that one table can name the field each key is loaded into.
        int CAppSettings::*value;
    } const cases[] = {
        {"prefs/GridStrongerPixelCount", 0, &CAppSettings::GridStrongerPixelCount},
        {"prefs/GridStrongerPixelCount", 101, &CAppSettings::GridStrongerPixelCount},
        {"prefs/GridStyle", -3, &CAppSettings::GridStyle},
        {"prefs/TransparencyColorSheme", 99, &CAppSettings::TransparencyColorSheme},
        {"prefs/TransparencyColorSheme", 6, &CAppSettings::TransparencyColorSheme},
        {"prefs/TransparencyStyle", 5, &CAppSettings::TransparencyStyle},
        {"prefs/IconOverlayType", 3, &CAppSettings::IconOverlayType},
        {"prefs/CoolBarText", -1, &CAppSettings::CoolBarText},
    };
    const CAppSettings defaults;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + std::to_string(c.stored));
        // A new sandbox for each case, so a bad value stored for one key cannot affect the next.
        SettingsSandbox box;
        { QSettings(box.AppIni(), QSettings::IniFormat).setValue(c.key, c.stored); }
        box.Reset();
        LoadSettings(box.Env());
        EXPECT_EQ(g_settings.*c.value, defaults.*c.value);
    }
    // The other side of the limit: 100 is kept as stored, where 101 above gave the default.
    SettingsSandbox box;
    { QSettings(box.AppIni(), QSettings::IniFormat).setValue("prefs/GridStrongerPixelCount", 100); }
    box.Reset();
    LoadSettings(box.Env());
    EXPECT_EQ(g_settings.GridStrongerPixelCount, 100) << "the highest the Preferences take";
}
