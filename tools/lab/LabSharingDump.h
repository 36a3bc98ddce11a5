#pragma once

#include <cstdio>

// The sharing kit as the game configures it: every setting (credentials as their length only), the known
// sharers, the favourites of each kind of item (stored, or the defaults they would start from), the hidden
// sharers, the accounts each sharer keeps in the keychain (names only) and the internet's status.
void printSharing(std::FILE* out);
