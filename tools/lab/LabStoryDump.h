#pragma once

#include <cstdio>
#include <string>

// The story's reports. `dump story`: the 53 conversation ids with their keys and the profile's done-flags.
// `dump convos`: every script, step by step (newspapers with their images, speakers with their names and
// pages), with its closing event and what the event does.
void printStory(std::FILE* out);
void printConvos(std::FILE* out);

// One line of a conversation's script: its key, its steps and its event.
std::string describeConvo(int id);
