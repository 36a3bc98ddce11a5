#pragma once

// Registers the career's archivable classes with the keyed archives (platform::CoderRegistry): "RozaStats",
// "EquipmentItem", "PilotLeagueInfo", "BestStat" and "BestTimesDictionary". Saves hold these names, so they
// never change. Called once by the game's start-up and by whatever else reads or writes career archives
// (tests, fuzz targets, the lab) before it does; calling it again does no harm.
void registerCareerCoders();
