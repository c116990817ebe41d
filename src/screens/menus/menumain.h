// The "menu_main" screen: starts the music playlist, runs the profile check when the
// script says "action profiles" (after the splash), and writes the welcome line with
// the current player's name, a greeting for a player who has not started a game yet.
// The buttons are the scene's own objects.
#pragma once

#include <string>

#include "scene/puzzle.h"

constexpr int kWelcomeLimit = 259; // characters of the finished welcome line

class CMenuMain : public CPuzzle {
public:
    // Starts the music playlist (it goes on when it already runs).
    CMenuMain();
    // "profiles" runs the profile check; "confirmdel", the question "confirmreset"
    // answered yes, starts a new game over the current player; other words do nothing.
    void OnAction(const char* word, const char* argument) override;
    // The welcome line, when the current profile has a name.
    void DrawOver() override;

    // The game state's scan of the profile slots (CGameState::ScanProfiles), then the
    // messages the player must see: no sound, the first player's name, a damaged profile.
    static void CheckProfiles();
    // The "welcome" interface text with the name in place of its "%s"; for a new
    // player the "welcomenew" text, when the interface texts hold one.
    static std::string WelcomeLine(const std::string& name, bool newPlayer);
};
