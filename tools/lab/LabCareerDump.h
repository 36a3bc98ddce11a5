#pragma once

#include <cstdio>

// The lab's reports of the career's content, read through the game's own classes on the engine as the game
// sets it up (equipment icons resolve against the loaded art). Building boats may store locks in memory; a
// report never writes the defaults to disk.

// The 52 boat types: name, class, price, base attributes, locks, unlocking rule, linked guns, map and
// picture, default equipment in table order and as installed, and the totals.
void printBoats(std::FILE* out);
// The 84 equipment definitions in id order: category, name, rarity, icon as resolved, upgrade step, cost
// and maximum, gun values and step, system type and value, and the shop's two texts.
void printEquipment(std::FILE* out);
// The 85 computer-driven pilots of league A: name, colour, mistakes, boosts, guns and boat.
void printPilots(std::FILE* out);
// A profile's career as the save-data manager loads it: the player with currencies, boats and current boat
// per class, its league information, and the best times with their totals. Values that cannot be read are
// reported in the log and not copied aside: the report writes nothing.
void printProfile(std::FILE* out);
// The 100 events, by bundle (event 0 apart): type, laps, prize, track, opponents, description, lock, best
// place and time, with each bundle's card, prize, lock and trophy and the progress in percent, of a profile
// as the save-data manager loads it. The report writes nothing.
void printEvents(std::FILE* out);
// The 22 licence tests, by category (the figure tests apart), on the chosen device: type, track, boats,
// medal times, distances, targets, duel opponent, texts, best time and medal, with each category's card,
// prize, lock and trophy. The report writes nothing.
void printLicences(std::FILE* out);
