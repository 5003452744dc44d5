// The window-class registry the broker relies on: keyed by module handle and
// class name without regard to case, one per process.
#include "platform/testing/failure_switch.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Tests the registry of window classes by registering, looking up and removing them. Record builds
// a filled-in class, and the fixture's Register passes it on and notes each success so that
// TearDown can remove it. The registry lasts as long as the process: a class left behind would
// make a later registration of the same name and module fail. SomeProc serves only as an address
// to store and compare.
LRESULT CALLBACK SomeProc(HWND, UINT, WPARAM, LPARAM) {
    return 7;
}

// The two values only have to differ: they serve as keys, and nothing here reads through them.
const HINSTANCE ModuleA = reinterpret_cast<HINSTANCE>(0x400000);
const HINSTANCE ModuleB = reinterpret_cast<HINSTANCE>(0x500000);

// The fields get values that differ from each other, so that a dropped or swapped one shows up in
// a comparison. The menu name stays null, since a class with a menu is refused. The record holds
// the caller's name pointer, so that string must outlive it.
WNDCLASSA Record(HINSTANCE instance, const char* name) {
    WNDCLASSA record{};
    record.style = 0x23;
    record.lpfnWndProc = SomeProc;
    record.cbClsExtra = 4;
    record.cbWndExtra = 8;
    record.hInstance = instance;
    record.hIcon = reinterpret_cast<HICON>(0x11);
    record.hCursor = reinterpret_cast<HCURSOR>(0x12);
    record.hbrBackground = reinterpret_cast<HBRUSH>(0x13);
    record.lpszClassName = name;
    return record;
}

// Every class a test registered goes again when it ends.
class WindowClassTest : public testing::Test {
  protected:
    void SetUp() override { ResetFailureSwitch(); }
    void TearDown() override {
        // A test may already have removed a class itself. The call then returns false, which is
        // ignored here.
        for (const auto& [name, instance] : registered_) {
            UnregisterClassA(name.c_str(), instance);
        }
    }
    ATOM Register(const WNDCLASSA& record) {
        ATOM atom = RegisterClassA(&record);
        // Noted only on success: a refused name may be null or an atom, and building a std::string
        // from either would read an invalid address.
        if (atom != 0) {
            // The name is copied now because a test may overwrite its buffer later, and TearDown
            // needs it as it was registered.
            registered_.push_back({record.lpszClassName, record.hInstance});
        }
        return atom;
    }

  private:
    std::vector<std::pair<std::string, HINSTANCE>> registered_;
};

TEST_F(WindowClassTest, FoundClassHandsBackItsRecordWithTheCallersName) {
    WNDCLASSA original = Record(ModuleA, "Sample");
    ASSERT_NE(Register(original), 0);
    const char* asked = "sAMPLE";
    WNDCLASSA found;
    // Cleared so that bytes left on the stack cannot pass for copied fields.
    std::memset(&found, 0, sizeof found);
    ASSERT_TRUE(GetClassInfoA(ModuleA, asked, &found));
    EXPECT_EQ(found.style, original.style);
    EXPECT_EQ(found.lpfnWndProc, SomeProc);
    EXPECT_EQ(found.cbClsExtra, 4);
    EXPECT_EQ(found.cbWndExtra, 8);
    EXPECT_EQ(found.hInstance, ModuleA);
    EXPECT_EQ(found.hIcon, original.hIcon);
    EXPECT_EQ(found.hCursor, original.hCursor);
    EXPECT_EQ(found.hbrBackground, original.hbrBackground);
    EXPECT_EQ(found.lpszMenuName, nullptr);
    // This compares pointers, not text: the record must hand back the caller's own string, not the
    // registry's copy or the spelling "Sample".
    EXPECT_EQ(found.lpszClassName, asked);
}

// Only ASCII letters fold: '@' and '`', '[' and '{' differ by the same bit as
// a letter's cases do, yet are different characters.
TEST_F(WindowClassTest, NamesMatchWithoutRegardToCaseOnly) {
    struct Case {
        const char* registered;
        const char* asked;
        bool found;
    };
    // 0xC4 and 0xE4 differ by 0x20, just as 'A' (0x41) and 'a' (0x61) do, and so do '_' (0x5F) and
    // 0x7F, yet neither pair may match. The last row folds its letter while 0xC4 stays as it is.
    // The abc rows try a prefix in both directions and an empty name.
    const Case cases[] = {
        {"abc", "abc", true},      {"abc", "ABC", true},     {"@_@_DMM1", "@_@_dmm1", true},
        {"abc", "abcd", false},    {"abcd", "abc", false},   {"abc", "", false},
        {"@x", "`x", false},       {"[x", "{x", false},      {"_x", "\x7Fx", false},
        {"\xC4x", "\xE4x", false}, {"\xC4x", "\xC4X", true},
    };
    for (const Case& c : cases) {
        ASSERT_NE(Register(Record(ModuleA, c.registered)), 0) << c.registered;
        WNDCLASSA found;
        EXPECT_EQ(GetClassInfoA(ModuleA, c.asked, &found) != 0, c.found)
            << c.registered << " asked as " << c.asked;
        // Removed in each pass because "abc" and "\xC4x" stand in several rows, and a second
        // registration would fail.
        UnregisterClassA(c.registered, ModuleA);
    }
}

TEST_F(WindowClassTest, ClassIsKeyedByItsModuleToo) {
    ASSERT_NE(Register(Record(ModuleA, "Keyed")), 0);
    WNDCLASSA found;
    EXPECT_FALSE(GetClassInfoA(ModuleB, "Keyed", &found));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));

    // The same name in another case under another module is a new class, not a duplicate. Its
    // style 0x99 tells it from the 0x23 that Record sets.
    WNDCLASSA second = Record(ModuleB, "KEYED");
    second.style = 0x99;
    ASSERT_NE(Register(second), 0);
    ASSERT_TRUE(GetClassInfoA(ModuleB, "keyed", &found));
    EXPECT_EQ(found.style, 0x99u);
    // Asks for the first class again to show that the second one did not replace it.
    ASSERT_TRUE(GetClassInfoA(ModuleA, "keyed", &found));
    EXPECT_EQ(found.style, 0x23u);
}

TEST_F(WindowClassTest, SecondRegistrationOfANameFailsAndKeepsTheFirst) {
    ASSERT_NE(Register(Record(ModuleA, "Twice")), 0);
    // Differs in case only, so the duplicate check has to fold letters just as the lookup does.
    WNDCLASSA again = Record(ModuleA, "TWICE");
    again.style = 0x99;
    EXPECT_EQ(Register(again), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    WNDCLASSA found;
    ASSERT_TRUE(GetClassInfoA(ModuleA, "Twice", &found));
    EXPECT_EQ(found.style, 0x23u);
}

TEST_F(WindowClassTest, RegistryKeepsItsOwnCopiesOfTheNames) {
    char name[] = "Copied";
    ASSERT_NE(Register(Record(ModuleA, name)), 0);
    // Both words have six letters, so the new one fits the array exactly.
    std::strcpy(name, "Other!");
    WNDCLASSA found;
    ASSERT_TRUE(GetClassInfoA(ModuleA, "Copied", &found));
    EXPECT_EQ(found.lpszMenuName, nullptr);
    EXPECT_FALSE(GetClassInfoA(ModuleA, "Other!", &found));
}

// As Win32 answers: a class atom, non-zero and of its own for each class.
TEST_F(WindowClassTest, EachClassHasAnAtomOfItsOwn) {
    ATOM atom = Register(Record(ModuleA, "ByAtom"));
    // Windows numbers its string atoms from 0xC000 upwards.
    ASSERT_GE(atom, 0xC000);
    ATOM other = Register(Record(ModuleA, "ByAtom2"));
    EXPECT_NE(other, 0);
    EXPECT_NE(other, atom);
}

// The broker registers and looks classes up by name, without a menu: a class
// named by an atom (or null) and a class with a menu are bad parameters, and
// nothing is registered.
TEST_F(WindowClassTest, AtomsForNamesAndMenusAreBadParameters) {
    ATOM atom = Register(Record(ModuleA, "Named"));
    ASSERT_NE(atom, 0);
    // Win32 lets an atom stand in for a name by placing its 16 bits in the pointer's low part.
    // Such a value must be recognised before anything reads it as a string.
    LPCSTR byAtom = reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(atom));
    WNDCLASSA found;
    for (LPCSTR name : {byAtom, static_cast<LPCSTR>(nullptr)}) {
        // The three calls fail with the same code, so the error is cleared before each one to show
        // that this call set it.
        SetLastError(0);
        EXPECT_FALSE(GetClassInfoA(ModuleA, name, &found));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        SetLastError(0);
        EXPECT_FALSE(UnregisterClassA(name, ModuleA));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        WNDCLASSA record = Record(ModuleA, name);
        SetLastError(0);
        EXPECT_EQ(Register(record), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    // The class must have survived the attempt to unregister it by its atom.
    EXPECT_TRUE(GetClassInfoA(ModuleA, "Named", &found));
    // A menu can be given by name or as a small integer in the pointer, and both forms are
    // refused.
    for (LPCSTR menu : {"Menu", reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(1))}) {
        WNDCLASSA record = Record(ModuleA, "WithMenu");
        record.lpszMenuName = menu;
        SetLastError(0);
        EXPECT_EQ(Register(record), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_FALSE(GetClassInfoA(ModuleA, "WithMenu", &found));
    }
}

TEST_F(WindowClassTest, UnregisteredClassIsGoneAndCanComeBack) {
    WNDCLASSA record = Record(ModuleA, "Transient");
    // Registered directly because the test removes the class itself. The last registration goes
    // through the fixture again, which cleans it up.
    ASSERT_NE(RegisterClassA(&record), 0);
    EXPECT_TRUE(UnregisterClassA("TRANSIENT", ModuleA));
    WNDCLASSA found;
    EXPECT_FALSE(GetClassInfoA(ModuleA, "Transient", &found));
    EXPECT_FALSE(UnregisterClassA("Transient", ModuleA));
    EXPECT_NE(Register(Record(ModuleA, "Transient")), 0);
}

TEST_F(WindowClassTest, PlannedFailuresAreReportedAndChangeNothing) {
    ASSERT_NE(Register(Record(ModuleA, "Present")), 0);
    FailPlatformCall("GetClassInfoA", 1, ERROR_NOT_ENOUGH_MEMORY);
    WNDCLASSA found;
    EXPECT_FALSE(GetClassInfoA(ModuleA, "Present", &found));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    // The plan is used up, so the same lookup now succeeds, and the class was there all along.
    EXPECT_TRUE(GetClassInfoA(ModuleA, "Present", &found));

    FailPlatformCall("RegisterClassA", 1, ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(Register(Record(ModuleA, "Refused")), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_FALSE(GetClassInfoA(ModuleA, "Refused", &found));
    // Failed calls count too: the lookups are the planned failure, the one that succeeded and the
    // one for "Refused", and the registrations are "Present" and "Refused".
    EXPECT_EQ(PlatformCallCount("GetClassInfoA"), 3u);
    EXPECT_EQ(PlatformCallCount("RegisterClassA"), 2u);
}

} // namespace
