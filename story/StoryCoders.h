#pragma once

// Registers the story's archivable class with the keyed archives (platform::CoderRegistry):
// "StoryCoordinator", the name saves hold it under. Called by the game's start-up and by whatever else reads
// or writes a profile's story (tests, fuzz targets, the lab) before it does; calling it again does no harm.
void registerStoryCoders();

// The story as the game runs it: its class registered, the save data's factory of fresh coordinators, and
// the HUD's conversations. Called by the game's main and the lab before the career loads.
void installStory();
