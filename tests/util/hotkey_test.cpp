/*
 * Checks the hot-key helper without grabbing a real key. FakeDesktop stands in as the registrar,
 * logs the calls and refuses keys marked as held elsewhere, so order, identifiers and refusals can
 * be compared exactly. Keys go from a name to a code, into a queue sorted by code, and from there
 * to the desktop once Activate has run. A press travels back by queue position to the pressed list
 * and the window. The first and last tests work without the fake.
 */
#include "util/routines/HotKeyClass.h"

#include "tests/util/EventWindow.h"
#include "tests/util/RecordingHotKeys.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using util::SysHotKeyClass;
using util_tests::EventWindow;
using util_tests::RecordingHotKeys;

namespace {

// Holds keys as a desktop would, refusing the ones another program holds.
struct FakeDesktop : util::HotKeyRegistrar {
    struct Call {
        char what; // 'r' register, 'u' unregister
        int id, modifiers, key;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    std::vector<std::pair<int, int>> heldElsewhere; // modifiers, key
    std::vector<std::tuple<SysHotKeyClass*, int>> held;

    bool registerKey(SysHotKeyClass* owner, int id, int modifiers, int key) override
    {
        // Logged before the decision, so refused calls show up as well.
        calls.push_back({'r', id, modifiers, key});
        for (auto [m, k] : heldElsewhere)
            if (m == modifiers && k == key)
                return false;
        held.emplace_back(owner, id);
        return true;
    }
    bool unregisterKey(SysHotKeyClass* owner, int id) override
    {
        calls.push_back({'u', id, 0, 0});
        // A refused key is not in held, so nothing is erased and unregistering it reports failure.
        return std::erase(held, std::tuple<SysHotKeyClass*, int>(owner, id)) > 0;
    }
};

struct HotKeys : ::testing::Test {
    FakeDesktop desktop;
    EventWindow window;
    RecordingHotKeys keys;
    void SetUp() override
    {
        SysHotKeyClass::setRegistrar(&desktop);
        keys.Init(&window);
    }
    void TearDown() override
    {
        // Kill comes while the fake is still set, so the last calls reach it and not a registrar
        // that has been taken away.
        keys.Kill();
        SysHotKeyClass::setRegistrar(nullptr);
    }
    std::vector<qint32> codes() const
    {
        std::vector<qint32> c;
        for (const auto& e : keys.KEYQ)
            c.push_back(e.ID);
        return c;
    }
};

} // namespace

TEST(HotKeyNames, TranslateWithTheirOwnModifierBits)
{
    SysHotKeyClass keys;
    keys.Init(nullptr);
    EXPECT_EQ(SysHotKeyClass::hotKeyNames().size(), 105u);
    // The low byte is the key and the digit above it the modifiers: Alt 1, Ctrl 2, Shift 4, Win 8.
    // Ctrl-Alt-F1 is 0x300 + 0x70 = 0x370. The signs ^ % + * stand for Ctrl, Alt, Shift and Win,
    // and a name without a hot key gives 0.
    struct Case {
        const char* name;
        qint32 code;
    } cases[] = {
        {"Ctrl-Alt-F1", 0x370}, {"^%F1", 0x370},   {"+Tab", 0x409},       {"ShiftTab", 0x409},
        {"*A", 0x841},          {"Win-Ctrl-A", 0xA41}, {"-F12", 0x7B},    {"F1Key", 0x70},
        {"ctrl-alt-del", 0x32E}, {"Pad5", 0x65},   {"NumLock", 0},        {"Scroll", 0},
        {"Nonsense", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keys.TrnKeyName(c.name), c.code) << c.name;

    // On the way back to a name the modifiers come in a fixed order, and the result is filled with
    // blanks to 32 characters.
    EXPECT_EQ(keys.TrnVirtKey(0x370), QString("Alt-Ctrl-F1").leftJustified(32));
    EXPECT_EQ(keys.TrnVirtKey(0xF41), QString("Shift-Alt-Ctrl-Win-A").leftJustified(32));
    EXPECT_EQ(keys.TrnVirtKey(0x90), QString(32, u' ')); // NumLock has no hot-key name
    keys.Kill();
}

TEST_F(HotKeys, KeysAddedWhileInactiveAreRegisteredByActivateInCodeOrder)
{
    keys.AddKey("^%F1");
    keys.AddKey("+Tab");
    keys.AddKey("^%F1"); // the same key again is held once
    EXPECT_TRUE(desktop.calls.empty());
    EXPECT_FALSE(keys.KEYSREGISTERED);
    EXPECT_EQ(codes(), (std::vector<qint32>{0x370, 0x409}));
    EXPECT_EQ(keys.KEYQ[0].KEY, "^%F1");

    // The queued codes are split for the desktop: 0x370 into modifiers 3 and key 0x70, 0x409 into
    // 4 and 0x09.
    keys.Activate();
    // Position as identifier; modifiers as the desktop's flags (Alt 1, Ctrl 2, Shift 4).
    EXPECT_EQ(desktop.calls, (std::vector<FakeDesktop::Call>{{'r', 1, 3, 0x70}, {'r', 2, 4, 0x09}}));
    EXPECT_TRUE(keys.KEYSREGISTERED);
    EXPECT_TRUE(keys.FAILEDKEYQ.empty());
}

TEST_F(HotKeys, AChangeMovesThePositionsSoEveryKeyIsRegisteredAgain)
{
    keys.Activate();
    keys.AddKey("+Tab");
    keys.AddKey("^%F1");
    desktop.calls.clear();

    keys.AddKey("F5"); // sorts first: every identifier moves
    EXPECT_EQ(codes(), (std::vector<qint32>{0x74, 0x370, 0x409}));
    // Both old identifiers are released before a new one is registered, because 1 and 2 now go to
    // other keys.
    EXPECT_EQ(desktop.calls, (std::vector<FakeDesktop::Call>{{'u', 1, 0, 0},
                                                             {'u', 2, 0, 0},
                                                             {'r', 1, 0, 0x74},
                                                             {'r', 2, 3, 0x70},
                                                             {'r', 3, 4, 0x09}}));
    desktop.calls.clear();

    keys.RemoveKey("Esc"); // never added: nothing changes, the keys are registered again
    EXPECT_EQ(codes(), (std::vector<qint32>{0x74, 0x370, 0x409}));
    EXPECT_EQ(desktop.calls.size(), 6u);
    EXPECT_TRUE(keys.FAILEDKEYQ.empty());

    keys.RemoveKey("F5");
    EXPECT_EQ(codes(), (std::vector<qint32>{0x370, 0x409}));
    EXPECT_EQ(desktop.held.size(), 2u);

    keys.Unactivate();
    EXPECT_FALSE(keys.KEYSREGISTERED);
    EXPECT_TRUE(desktop.held.empty());
    EXPECT_TRUE(keys.FAILEDKEYQ.empty());
}

TEST_F(HotKeys, ARefusedKeyIsListedAndTheOthersAreHeld)
{
    desktop.heldElsewhere = {{3, 0x70}};
    keys.Activate();
    keys.AddKey("Ctrl-Alt-F1");
    keys.AddKey("F2");
    // The key was refused on both AddKey calls, as the second registers the whole queue again, yet
    // it is listed once.
    ASSERT_EQ(keys.FAILEDKEYQ.size(), 1u);
    EXPECT_EQ(keys.FAILEDKEYQ[0].ID, 0x370);
    // True although a key was refused: it tells that registering was done, not that all keys are
    // held.
    EXPECT_TRUE(keys.KEYSREGISTERED);
    EXPECT_EQ(desktop.held.size(), 1u);

    // Unregistering the refused key fails in turn, and says so.
    keys.Unactivate();
    ASSERT_EQ(keys.FAILEDKEYQ.size(), 1u);
    EXPECT_EQ(keys.FAILEDKEYQ[0].ID, 0x370);
}

TEST_F(HotKeys, AnUnknownNameReachesTakeInvalidKeyAndChangesNothing)
{
    keys.Activate();
    keys.AddKey("F3");
    desktop.calls.clear();
    keys.AddKey("NumLock");
    keys.RemoveKey("Hyper");
    EXPECT_EQ(keys.invalid, (std::vector<QString>{"NumLock", "Hyper"}));
    // A known name that was not added, such as Esc above, still has the keys registered again; an
    // unknown one stops before that.
    EXPECT_TRUE(desktop.calls.empty());
    EXPECT_EQ(codes(), (std::vector<qint32>{0x72}));
}

TEST_F(HotKeys, APressIsRecordedTakenAndPostedToTheWindow)
{
    keys.AddKey("F2");
    keys.AddKey("^%F1");
    keys.Activate();
    ASSERT_EQ(SysHotKeyClass::active(), &keys);

    // Position 2 is ^%F1, as F2 with 0x71 sorts before 0x370. The second value holds the modifiers
    // in its low 16 bits and the key above them.
    keys.takeHotKey(2, 3 | (0x70 << 16));
    keys.takeHotKey(7, 0x4A0000); // no such position
    ASSERT_EQ(keys.PRESSEDKEYQ.size(), 2u);
    EXPECT_EQ(keys.PRESSEDKEYQ[0], (SysHotKeyClass::KeyEntry{0x370, "^%F1"}));
    // No key has position 7, so the entry gets code 0 and the raw value as text: 0x4A0000 is
    // 4849664.
    EXPECT_EQ(keys.PRESSEDKEYQ[1], (SysHotKeyClass::KeyEntry{0, "4849664"}));
    EXPECT_EQ(keys.taken, (std::vector<std::pair<int, QString>>{{2, "^%F1"}, {7, ""}}));
    EXPECT_EQ(window.delivered(), (std::vector<int>{1810, 1810}));
}

TEST_F(HotKeys, TheLastObjectInitialisedIsServedUntilItsKill)
{
    RecordingHotKeys second;
    second.Init(&window);
    EXPECT_EQ(SysHotKeyClass::active(), &second);
    second.Kill();
    // Ending the second object does not hand the place back to the first.
    EXPECT_EQ(SysHotKeyClass::active(), nullptr);
}

TEST(HotKeysWithoutX11, EveryKeyIsRefused)
{
    // Under the offscreen platform (as under Wayland) nothing grabs keys.
    EventWindow window;
    SysHotKeyClass keys;
    keys.Init(&window);
    keys.AddKey("F1");
    keys.AddKey("^A");
    keys.Activate();
    EXPECT_EQ(keys.FAILEDKEYQ.size(), 2u);
    EXPECT_TRUE(keys.KEYSREGISTERED);
    keys.Kill();
}
