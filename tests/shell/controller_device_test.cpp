// Game controllers the way the desktop reports them: SDL's virtual
// controller plugged in, pressed, moved and pulled out while a game runs,
// its SDL events turned into the platform's records and those into the
// game's keys, clicks and pointer motion.
#include "platform/window/sdl/sdl_controllers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "shell/input_translation.h"
#include "shell_fixture.h"
#include "vm/event_codes.h"

namespace orva::test {
namespace {

class ControllerDeviceTest : public ShellFixture {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    ASSERT_TRUE(devices.start(""));
    ::testing::internal::CaptureStderr();  // the "in use" lines
  }
  void TearDown() override {
    log = ::testing::internal::GetCapturedStderr();
    devices.stop();
    SDL_Quit();
  }
  // Plays `e` on the virtual controller, then hands whatever SDL reports to
  // the translation; returns the records SDL made of it.
  std::vector<InputEvent> play(InputKind kind, int control = 0, int value = 0) {
    InputEvent e;
    e.kind = kind;
    e.control = control;
    e.axis_value = value;
    EXPECT_TRUE(devices.drive(e)) << SDL_GetError();
    std::vector<InputEvent> records;
    SDL_Event ev;
    SDL_PumpEvents();
    while (SDL_PollEvent(&ev)) {
      if (const auto r = devices.translate(ev)) {
        records.push_back(*r);
        if (translator.handle(*r) == RuntimeCommand::Quit) ++quits;
      }
    }
    return records;
  }
  std::vector<EventEntry> keys() {
    std::vector<EventEntry> out;
    for (const EventEntry& e : take_events()) {
      if (e.code != EV_MOUSE_MOVE) out.push_back(e);
    }
    return out;
  }

  SdlControllers devices;
  InputTranslator translator{runtime()};
  int quits = 0;
  std::string log;
};

TEST_F(ControllerDeviceTest, TheVirtualControllersButtonsStickAndChordReachTheGame) {
  const std::vector<InputEvent> plugged = play(InputKind::ControllerAdded);
  ASSERT_EQ(plugged.size(), 1u);
  EXPECT_EQ(plugged[0].kind, InputKind::ControllerAdded);
  EXPECT_EQ(translator.controller().active(), plugged[0].controller);

  struct Case {
    PadButton button;
    int32_t p1;  // of the key-down (virtual key or mouse button) and the key-up
  };
  for (const Case& c : {Case{PadButton::A, 13}, Case{PadButton::B, 27}, Case{PadButton::DpadLeft, 37},
                        Case{PadButton::DpadDown, 40}, Case{PadButton::RightShoulder, BUTTON_CODE_LEFT}}) {
    SCOPED_TRACE(int(c.button));
    const std::vector<InputEvent> down = play(InputKind::ControllerButtonDown, int(c.button));
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].control, int(c.button));
    std::vector<EventEntry> posted = keys();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].code, EV_KEY_DOWN);
    EXPECT_EQ(posted[0].p1, c.p1);
    play(InputKind::ControllerButtonUp, int(c.button));
    posted = keys();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].code, EV_KEY_UP);
  }

  // The stick pushed down: the pointer moves on the ticks that follow.
  play(InputKind::ControllerAxis, int(PadAxis::LeftY), 32767);
  for (int i = 0; i < 20; ++i) translator.tick();
  const std::vector<EventEntry> moves = take_events();
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back().code, EV_MOUSE_MOVE);
  EXPECT_EQ(moves.back().p1, 0);
  EXPECT_NEAR(moves.back().p2, 90, 2);

  play(InputKind::ControllerButtonDown, int(PadButton::Back));
  play(InputKind::ControllerButtonDown, int(PadButton::Start));
  EXPECT_EQ(quits, 1);
}

TEST_F(ControllerDeviceTest, PluggedOutAndInAgainWhileAButtonIsHeld) {
  play(InputKind::ControllerAdded);
  play(InputKind::ControllerButtonDown, int(PadButton::A));
  EXPECT_EQ(keys().size(), 1u);
  const std::vector<InputEvent> gone = play(InputKind::ControllerRemoved);
  ASSERT_FALSE(gone.empty());
  EXPECT_EQ(gone.back().kind, InputKind::ControllerRemoved);
  // The held A is let go once (SDL may release it first), and nothing is in
  // use.
  const std::vector<EventEntry> released = keys();
  ASSERT_EQ(released.size(), 1u);
  EXPECT_EQ(released[0].code, EV_KEY_UP);
  EXPECT_EQ(translator.controller().active(), 0);
  // Plugged in again: used again.
  ASSERT_EQ(play(InputKind::ControllerAdded).size(), 1u);
  EXPECT_NE(translator.controller().active(), 0);
  play(InputKind::ControllerButtonDown, int(PadButton::B));
  EXPECT_EQ(keys().size(), 1u);
}

// The player's mappings, from the configuration folder's file or from
// SDL_GAMECONTROLLERCONFIG, are SDL's from start-up on. (SDL keeps its own
// mapping for its virtual controller, so a made-up device is looked up.)
TEST(ControllerMappings, ThePlayersFileAndTheEnvironmentAddMappings) {
  const char* guid_text = "03000000de0a0000ad0b000011010000";
  const std::string mapping = std::string(guid_text) + ",Player's Pad,a:b1,b:b0,platform:Linux,";
  const std::string file = ::testing::TempDir() + "orva-gamecontrollerdb.txt";
  for (const bool from_file : {true, false}) {
    SCOPED_TRACE(from_file ? "gamecontrollerdb.txt" : "SDL_GAMECONTROLLERCONFIG");
    std::ofstream(file) << (from_file ? "# the player's own\n" + mapping + "\n" : "");
    if (!from_file) ::setenv("SDL_GAMECONTROLLERCONFIG", mapping.c_str(), 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SdlControllers devices;
    ASSERT_TRUE(devices.start(file));
    char* found = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(guid_text));
    ASSERT_NE(found, nullptr);
    EXPECT_NE(std::string(found).find("Player's Pad,a:b1,b:b0"), std::string::npos) << found;
    SDL_free(found);
    devices.stop();
    SDL_Quit();
    ::unsetenv("SDL_GAMECONTROLLERCONFIG");
  }
  std::remove(file.c_str());
}

}  // namespace
}  // namespace orva::test
