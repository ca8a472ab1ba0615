// The Outlook profile file: the template copied beside earlier ones, the
// service sections the handler adds in each restore mode, and its
// registration in Outlook's Setup key.
#include <afxwin.h>

#include <memory>
#include <string>
#include <vector>

#include "CGlobals.h"
#include "CIni.h"
#include "CPrfFile.h"
#include "HandlerTestFixture.h"
#include "OutlookFixture.h"
#include "RegistryTestSupport.h"
#include "TestSupport.h"

namespace {

// The import test reads both keys in each of its cases, so a value written under the wrong Outlook
// version is caught as well as one that is missing.
const char kSetup11[] = "Software\\Microsoft\\Office\\11.0\\Outlook\\Setup";
const char kSetup10[] = "Software\\Microsoft\\Office\\10.0\\Outlook\\Setup";

std::string Value(const char* key, const char* name)
{
    const auto values = qxtest::RegQuery(std::string("HKCU\\") + key);
    const auto it = values.find(name);
    return it == values.end() ? std::string("<none>") : it->second.data;
}

}  // namespace

class PrfFileTest : public HandlerTestFixture
{
protected:
    // The machine is built from AppData() and a folder below Folder(), so the base fixture is set
    // up first.
    void SetUp() override
    {
        HandlerTestFixture::SetUp();
        m_machine.reset(new olfix::OutlookMachine(AppData(), Folder() + "\\Local"));
    }
    // Reverse order of SetUp: the machine goes while the base fixture it was built on still
    // stands.
    void TearDown() override
    {
        m_machine.reset();
        HandlerTestFixture::TearDown();
    }
    CString PrfFolder() const { return AppData() + "\\Brannock\\QXRZada\\Prf"; }
    std::unique_ptr<olfix::OutlookMachine> m_machine;
};

// Each case writes a new file through CPrfFile and then reads it back with CIni, so the checks are
// on what reached the file and not on what the object remembers.
TEST_F(PrfFileTest, ServicesAreNamedByModeAndDisplayName)
{
    struct Case
    {
        int mode;
        std::vector<std::string> displays;
        std::vector<std::string> names;
        const char* modify;
    };
    // Mode 1 takes the display name and falls back to "Personal Folders" when it is empty. Mode 2
    // uses that default even for "Mail" and "Archive", and is the only one of the three to store
    // TRUE. A name already taken gets a count, so the three services of mode 2 end at "Personal
    // Folders(2)".
    const Case cases[] = {
        {0, {"", ""}, {"Personal Folders", "Personal Folders(1)"}, "FALSE"},
        {1, {"Mail", ""}, {"Mail", "Personal Folders"}, "FALSE"},
        {2, {"Mail", "Archive", ""}, {"Personal Folders", "Personal Folders(1)", "Personal Folders(2)"}, "TRUE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CPrfFile prf;
        ASSERT_TRUE(prf.Create(theGlobals.m_strResourceModule, "PROFILE_TEMP", "Text"));
        ASSERT_TRUE(prf.SetProfileName("Zada"));
        ASSERT_TRUE(prf.SetModifyDefaultProfile(c.mode));
        // AddService returns the section name it chose. It is kept because SetDefaultStore and the
        // later lookups need that name, not the path.
        std::vector<CString> sections;
        for (size_t i = 0; i < c.displays.size(); ++i) {
            CString path;
            path.Format("C:\\Mail\\f%d.pst", static_cast<int>(i));
            sections.push_back(prf.AddService(path, c.displays[i].c_str()));
        }
        ASSERT_TRUE(prf.SetDefaultStore(sections[0]));
        CIni ini;
        ini.SetPathName(prf.GetPath());
        EXPECT_STREQ("Zada", ini.GetString("General", "ProfileName", ""));
        EXPECT_STREQ(c.modify, ini.GetString("General", "ModifyDefaultProfileIfPresent", ""));
        EXPECT_STREQ("Service2", ini.GetString("General", "DefaultStore", ""));
        EXPECT_STREQ("Outlook Address Book", ini.GetString("Service List", "Service1", ""));
        for (size_t i = 0; i < sections.size(); ++i) {
            CString expected;
            // Service1 is the address book, so the added services count from 2: i = 0 gives
            // "Service2", which is also the default store set above.
            expected.Format("Service%d", static_cast<int>(i) + 2);
            EXPECT_STREQ(expected, sections[i]);
            // The service list holds the kind of service, the same for each one here. The name a
            // user sees, such as "Mail" in mode 1, is found only in the section's own Name.
            EXPECT_STREQ("Personal Folders", ini.GetString("Service List", sections[i], ""));
            EXPECT_STREQ(c.names[i].c_str(), ini.GetString(sections[i], "Name", ""));
            EXPECT_STREQ("0x40000000", ini.GetString(sections[i], "EncryptionType", ""));
        }
    }
    // Each file took the next free name beside the earlier ones.
    for (const char* name : {"OLProfile.prf", "OLProfile(1).prf", "OLProfile(2).prf"})
        EXPECT_TRUE(Exists(PrfFolder() + "\\" + name)) << name;
}

TEST_F(PrfFileTest, TheImportGoesIntoTheNewestSetupKey)
{
    struct Case
    {
        std::vector<int> setups;
        bool registered;
        const char* key;  // where ImportPRF must be
    };
    // With both keys there, 11 wins although 10 was added first. With neither, RegisterImport
    // returns FALSE and creates no value in either place.
    const Case cases[] = {
        {{10, 11}, true, kSetup11},
        {{10}, true, kSetup10},
        {{}, false, NULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setups.size());
        // Emptied in a step of its own. With a single reset(new ...) the new machine would be
        // built while the old one still exists, and the old destructor would then run over the new
        // set-up.
        m_machine.reset();
        m_machine.reset(new olfix::OutlookMachine(AppData(), Folder() + "\\Local"));
        for (int v : c.setups)
            m_machine->AddSetup(v);
        CPrfFile prf;
        ASSERT_TRUE(prf.Create(theGlobals.m_strResourceModule, "PROFILE_TEMP", "Text"));
        EXPECT_EQ(c.registered, prf.RegisterImport() != FALSE);
        for (const char* key : {kSetup11, kSetup10}) {
            // The NULL test comes first because the case without a Setup key has no key to hand to
            // strcmp.
            const bool here = c.key != NULL && strcmp(key, c.key) == 0;
            EXPECT_EQ(here ? std::string(prf.GetPath()) : std::string("<none>"), Value(key, "ImportPRF")) << key;
            const bool hadKey = olfix::OutlookMachine::KeyExists(key);
            EXPECT_EQ(hadKey && !here ? std::string("yes") : std::string("<none>"), Value(key, "First-Run")) << key;
        }
    }
}

TEST_F(PrfFileTest, NoTemplateOrNoFolderWritesNothing)
{
    CPrfFile missing;
    EXPECT_FALSE(missing.Create(theGlobals.m_strResourceModule, "NO_SUCH_TEMPLATE", "Text"));
    EXPECT_FALSE(Exists(PrfFolder() + "\\OLProfile.prf"));

    // CreateDirectoryA makes one level at a time, so the parents are made in turn. A plain file
    // then takes the name of the Prf folder, which makes creating that folder impossible.
    CreateDirectoryA(AppData() + "\\Brannock", NULL);
    CreateDirectoryA(AppData() + "\\Brannock\\QXRZada", NULL);
    qxtest::WriteFileBytes(PrfFolder().GetString(), "a file, not a folder");
    CPrfFile blocked;
    EXPECT_FALSE(blocked.Create(theGlobals.m_strResourceModule, "PROFILE_TEMP", "Text"));
    EXPECT_EQ("a file, not a folder", qxtest::ReadFileBytes(PrfFolder().GetString()));
    // After a failed Create the object has no profile file, so the later steps must report failure
    // too instead of writing somewhere else.
    EXPECT_FALSE(blocked.SetProfileName("Zada"));
    EXPECT_FALSE(blocked.RegisterImport());
}
