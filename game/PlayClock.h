#pragma once

// The play clock's record: the times the frame dispatch keeps for every world, and the fade
// timing, state copy, stage and run time of the second family of worlds.
struct PlayClock {
    float worldClock = 0.0f; // the environment's clock, copied at the start of every game update
    double gameTime = 0.0;   // advanced by every update's step while no survey shows
    int worldStateCopy = 4;  // the second family's copy of the world state
    int phase = 0;           // a world's own stage
    float introStart = -1.0f;
    float introLength = 0.0f;
    float outroStart = -1.0f;
    float outroLength = 0.0f;
    double playTime = 0.0; // the second family's run time
};
