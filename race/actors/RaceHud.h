#pragma once

// What a race tells its heads-up display: laps, the last lap's time, eliminations, the result and the start
// lights. The race's HUD implements it; a race without a HUD (the credits) holds none, so every caller asks
// for the HUD and skips the call when there is none.
class RaceHud {
public:
    // The lap label: lap of maxLaps, and the lap message when `showMessage`.
    virtual void updateLapLbl(int lap, int maxLaps, bool showMessage) = 0;
    // The lap label of a race without an end (training, the intro): no total, and the lap message when
    // `lapOver` is not 0.
    virtual void updateLapLbl(int lap, int lapOver) = 0;
    // A lap ended in `seconds`; `disabled` when it cannot count as a best time (it is only shown).
    virtual void showLastLap(float seconds, bool disabled) = 0;
    // The time label turns orange while a lap cannot count as a best time, white again when it can.
    virtual void setBestTimeDisabledLook(bool disabled) = 0;
    // A racer of an Eliminations event dropped out.
    virtual void racerEliminated() = 0;
    // The labels read the race again at once (its end froze it).
    virtual void forceUpdate() = 0;
    // The start lights: shown, started (seconds to green returned), taken away.
    virtual void showLight() = 0;
    virtual float startLightCountdown() = 0;
    virtual void hideLight() = 0;
    // The race started: on-screen buttons that only a touch player needs go.
    virtual void getRidOfButtons() = 0;
    // The finishing place of the player once the race is over.
    virtual void showTrophyFor(int place) = 0;
    virtual void startVictoryAnim() = 0;

protected:
    RaceHud() = default;
    ~RaceHud() = default;
};
