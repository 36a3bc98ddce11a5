/*
 * Holds the story's dialogue as one constant table and answers lookups on it. makeScripts writes
 * the rows with two small builders, one for newspaper steps and one for speaker steps.
 * ConversationScript::all builds the table on its first call and keeps it, and forConvo and
 * pageCount both walk that same table. Nothing changes a row afterwards, so the pointers and spans
 * handed out stay valid, and the functions can be called in any order.
 */
#include "story/ConversationScript.h"

#include <initializer_list>

namespace {

using Step = ConversationScript::Step;

// A front page has no lines, so pageCount adds nothing for it. Pages 1 to 3 play together as
// conversation 0, pages 4 to 8 are conversations 21 to 25, and page 9 is 48. The done-flag keys in
// ConversationWindow count differently: page 4 belongs to C_NEWSPAPER2 and page 9 to C_NEWSPAPER7.
Step news(int number) {
    // The leading true is what sets this apart from a speaker: news(1) and a step of kFriend both
    // carry the number 1.
    return {true, number, {}};
}

// One speaker window, with a page for each entry of lines. Only views are kept, so the entries
// have to be string literals or other text that outlives the table; a view of a temporary
// std::string would dangle. A change of speaker needs a new step, as in script 45, where kBossS,
// kFriend and kBossS speak 1, 1 and 2 pages.
Step says(int avatar, std::initializer_list<std::string_view> lines) {
    // The vector copies the views out of the initializer_list, whose backing array does not
    // outlive the table's construction.
    return {false, avatar, lines};
}

// Avatars: 0 the instructor unnamed, 1 the friend, 2 the instructor, 3 the mechanic, 4-7 the bosses of
// classes C, B, A and S.
constexpr int kNobody = 0;
constexpr int kFriend = 1;
// The six scripts without a closing event are all his: 4 to 6 and 40 to 42.
constexpr int kSergeant = 2;
constexpr int kMechanic = 3;
// Boom Cruise in the texts, VORDAK in the done-flag keys: scripts 26 to 29, and 44 when he returns
// in Class S. The keys take the player's side: 29, where he admits defeat, is C_VORDAK_WIN, and
// 28, where he gloats, is C_VORDAK_LOSE.
constexpr int kBossC = 4;
// Admiral Ackboom in the texts, TILLUX in the keys: scripts 30 to 33, 39 and 49. The speech for
// the player's defeat, 39, stands apart from the others of Class B.
constexpr int kBossB = 5;
// Poseidoom in the texts, OSKEVAR in the keys: scripts 34 to 38 and 50. The speech for the
// player's defeat, 34, comes before his introduction, 35, so ids do not follow the order of the
// story.
constexpr int kBossA = 6;
// Thor Pedo in the texts, BLUMEZ in the keys: scripts 45 to 47, 51 and 52.
constexpr int kBossS = 7;

// Builds the table, one row per conversation: id, steps, closing event. There are 51 rows, as ids
// 11 and 18 have none, so a row's position equals its id only up to 10: index 11 holds id 12, and
// index 17 holds id 19. That is why forConvo compares ids instead of indexing.
std::vector<ConversationScript> makeScripts() {
    // A row that leaves out its third value keeps kNoEvent. Event numbers are not conversation
    // ids: script 1 closes with event 7, and script 7 with event 10. The texts have no effect of
    // their own: the 50 coins promised in scripts 2 and 10 are not paid by the words, since
    // ConversationWindow::launchEvent adds gold from an event's actions. An amount in a text and
    // the amount an event pays have to be kept equal by hand.
    std::vector<ConversationScript> scripts = {
        {0, {news(1), news(2), news(3)}, 1},
        {1,
         {says(kFriend,
               {"Did you see the paper? The Wakeloop League wants rookie pilots!",
                "My uncle left me his old racer. She's fast... well, mostly. Take her out for a test run!",
                "Hold the throttle and hit the big jump at full speed. What could possibly go wrong?"})},
         7},
        {2,
         {says(kFriend, {"Whoa! Are you alright? That was the biggest explosion I've ever seen!",
                         "Uncle's racer is now a very small pile of pixels. Oh well.",
                         "But you flew higher than anyone in the harbour. You're a natural!",
                         "Here, take 50 coins from my savings. Let's get you a license and a real boat!"})},
         8},
        {3,
         {says(kSergeant,
               {"So you're the rookie who blew up on the first jump. I'm Sgt Vaza Dav.",
                "Nobody races in the Wakeloop League without a license. Nobody!",
                "Licenses come in four classes: C, B, A and S. Each opens faster boats and bigger races.",
                "Every test has a bronze, a silver and a gold time. Bronze passes. Gold impresses me.",
                "Pass the tests of a class and its career races open up for you.",
                "Now pick your first test, rookie. And try not to explode this time."})},
         9},
        {4,
         {says(kSergeant,
               {"A braking test, rookie: stop your boat inside the zone at the end.",
                "Let go of the throttle too early and you fall short. Too late and you sail right past."})}},
        {5,
         {says(kSergeant,
               {"Listen up, rookie. This test is about staying on the water.",
                "A boat in the air cannot steer, cannot speed up, cannot do anything but fall.",
                "Your engine only pushes while your hull is in the water.",
                "Ease off the throttle at the top of a wave so you don't take off.",
                "Then push again as you slide down the other side.",
                "Downforce keeps a hull glued to the waves. Better body parts give you more of it.",
                "Now stick to that water like a barnacle!"})}},
        {6,
         {says(kSergeant, {"An obstacle course, rookie. Those rocks will shred your hull.",
                           "Every rock you hit knocks pixels off your boat.",
                           "In a license test one knock is enough: you fail on the spot.",
                           "Use the waves to jump clear of the rocks, and land flat.",
                           "Finish the course in one piece and the gold time is yours."})}},
        {7,
         {says(kFriend, {"You passed your first license test! I knew you could do it!",
                         "A license lets you race real events and win real coins.",
                         "Check the races, and drop by the shop when your pockets get heavy!"})},
         10},
        {8, {says(kFriend, {"There's a boat in the shop you can afford now. Go have a look!"})}, 13},
        {9, {says(kFriend, {"Nothing new today, pilot. Go win some races!"})}, 14},
        {10,
         {says(kFriend, {"That intro race was wild! Take these 50 coins to get you started.",
                         "Back to the harbour now. Your career starts for real!"})},
         12},
        {12,
         {says(kFriend, {"Nice boat! She looks fast just sitting at the dock.",
                         "Equipment makes a big difference: engines, brakes, armor and guns.",
                         "Upgrades cost tools, and career races pay in tools as well as coins.",
                         "Now go and get your licenses, champ!"})},
         11},
        {13,
         {says(kMechanic, {"Name's Zaveri. I keep every boat in this harbour afloat.",
                           "Bring me tools and I'll squeeze more speed out of any hull.",
                           "And bring the boats back in one piece. Mostly one piece."})},
         17},
        {14,
         {says(kFriend, {"Training is where you learn a track without any pressure.",
                         "Beat your best lap and you'll race against your own ghost!"})},
         19},
        {15,
         {says(kNobody, {"Welcome to the career races, pilot.",
                         "Each class has its events: cups, eliminations, demolitions and more.",
                         "Finish on the podium to win trophies. Trophies open the next licenses.",
                         "Every class ends with a championship against its champion.",
                         "Win it, and the next class is yours."})},
         34},
        {16,
         {says(kNobody, {"Read the rules of each event before you race.",
                         "Some events take your guns away. Others hand you ammo from the start."})},
         35},
        {17,
         {says(kMechanic, {"Welcome to my garage. Every boat here has slots for six kinds of parts.",
                           "The engine gives top speed and acceleration. The brake... well, brakes.",
                           "Body parts give armor and downforce. Weapons, you know what those do.",
                           "Active systems are gadgets you switch on: shields, boosts, repairs, jumps.",
                           "Passive systems work on their own: more coins, more tools, quicker repairs.",
                           "Drag a part onto a slot to install it, then upgrade it with tools!"})},
         18},
        {19,
         {says(kFriend, {"Your first real race! How did it feel out there?",
                         "Keep racing to win coins and tools, and climb up the ranks.",
                         "That's all I can teach you. From here on, the water is all yours!"})},
         15},
        {20,
         {says(kFriend, {"You've got tools! Tools are for upgrades.",
                         "Pick a part of your boat and upgrade it, one level at a time.",
                         "A fully upgraded boat can beat a brand new one. Think about it!"})},
         16},
        {21, {news(4)}, 2},
        {22, {news(5)}, 3},
        {23, {news(6)}, 4},
        {24, {news(7)}, 5},
        {25, {news(8)}, 6},
        {26,
         {says(kBossC, {"So you're the rookie everybody talks about. I'm Boom Cruise.",
                        "Class C has been mine for three seasons. Nobody beats me on these waves.",
                        "See you at the championship. Bring a spare boat!"})},
         20},
        {27,
         {says(kBossC, {"Still afloat, rookie? I thought you'd have sunk by now.",
                        "The championship is close. I'll be waiting at the finish line. For a long time."})},
         21},
        {28,
         {says(kBossC, {"Ha! Did you enjoy the view of my wake? That was you, eating it.",
                        "Come back when you've learned to drive, rookie."})},
         22},
        {29,
         {says(kBossC, {"Impossible! Nobody beats Boom Cruise in Class C!",
                        "Enjoy it while it lasts. We'll meet again, higher up."})},
         23},
        {30,
         {says(kBossB, {"Attention! Admiral Ackboom speaking, champion of Class B.",
                        "I hear you beat Boom Cruise. A lucky day for a lucky rookie.",
                        "In Class B luck runs out, rookie. Discipline wins races."})},
         24},
        {31,
         {says(kBossB, {"Your lines are sloppy and your boat is a mess, rookie.",
                        "Tidy up before you face me, or I'll sink you by the book."})},
         25},
        {32,
         {says(kBossB, {"The Class B championship is at hand.",
                        "Dismissed, rookie. I'll see you at the starting line."})},
         26},
        {33,
         {says(kBossB, {"What? Beaten by a rookie in a rusty boat?", "That was not by the book at all!",
                        "Very well. You have earned Class A. Do not disgrace it."})},
         27},
        {34, {says(kBossA, {"The sea has chosen, little rookie. It chose me. Again."})}, 33},
        {35,
         {says(kBossA, {"I am Poseidoom. The waves of Class A bow to me.",
                        "You beat the Admiral? Then the sea will test you now."})},
         29},
        {36,
         {says(kBossA, {"The storm rises, rookie. Can you hear it?",
                        "In Class A the tracks are rough, and the pilots are rougher.",
                        "Sail well. I want a real race, not a rescue."})},
         30},
        {37,
         {says(kBossA, {"You keep climbing. Few pilots ever get this far.",
                        "Out here, the big waves throw boats into the sky.",
                        "Land flat, keep your nose level, and never panic.",
                        "And when we race, I will not hold back."})},
         31},
        {38,
         {says(kBossA, {"You ride the waves like one born on them.", "The sea has chosen you today.",
                        "Go on to Class S. Its champion is no friend of mine."})},
         32},
        {39, {says(kBossB, {"By the book, rookie. Class B stays mine."})}, 28},
        {40,
         {says(kSergeant,
               {"Four targets on this course, rookie, and two guns on your boat.",
                "Your second fire button works the second gun. Use them both.",
                "Ammunition is short: make every shot count. Leave a target standing and you fail."})}},
        {41,
         {says(kSergeant,
               {"An obstacle course, rookie. Rocks stick out of the water all along it.",
                "Touch a single rock and you fail. Not one scratch on that hull!",
                "Jump them off the waves, and let go of the throttle in the air to come down sooner.",
                "Get through clean and under the bronze time, and you pass."})}},
        {42,
         {says(kSergeant, {"Class S, rookie. I never thought I'd see you here.",
                           "These are the best pilots alive, in the fastest boats ever built.",
                           "A braking test first. Let go a hundredth late and you sail past the zone.",
                           "Make me proud. And still, try not to explode."})}},
        {43,
         {says(kFriend, {"Class S! From a pile of pixels to the top. Can you believe it?",
                         "The champion here is Thor Pedo. Nobody has ever beaten him."})},
         38},
        {44,
         {says(kBossC, {"Surprise, rookie! Boom Cruise is back, in Class S.",
                        "I trained all year in a faster boat, just for you.",
                        "This time you'll see nothing but my wake."})},
         39},
        {45,
         {says(kBossS, {"So this is the rookie who climbed every class."}),
          says(kFriend, {"Who's that? I've never seen a boat like that one..."}),
          says(kBossS, {"I'm the one you came here to beat. Nobody ever has.",
                        "The Class S championship is waiting. Don't keep me waiting too."})},
         40},
        {46,
         {says(kBossS, {"You race well, for someone who started with an explosion.",
                        "But Class S is not about racing well.", "It is about never, ever losing."})},
         41},
        {47,
         {says(kBossS, {"The championship is near. My boat is ready.", "Is yours?",
                        "See you on the water, rookie."})},
         42},
        {48, {news(9)}, 43},
        {49,
         {says(kBossB, {"Admiral Ackboom, back in service for Class S!",
                        "I have studied every race of yours, rookie. Prepare to be outmanoeuvred."})},
         44},
        {50,
         {says(kBossA, {"We meet again, on the highest waves.", "The sea has been quiet since you beat me.",
                        "Today, it roars again."})},
         45},
        {51,
         {says(kBossS, {"No... I have never lost. Never!",
                        "You are the champion now. Enjoy the view from the top."})},
         47},
        {52,
         {says(kBossS, {"As expected. Nobody beats Thor Pedo.",
                        "Come back when you are ready to lose a little less."})},
         46},
    };
    return scripts;
}

} // namespace

std::span<const ConversationScript> ConversationScript::all() {
    // Built on the first call and not at program start, so the initialiser of another static may
    // call this too. The language guarantees that simultaneous first calls build it once.
    static const std::vector<ConversationScript> scripts = makeScripts();
    // The span points into the static vector, which is const and so never moves its rows; callers
    // may keep it, or pointers to its rows, without owning anything.
    return scripts;
}

// Searches from the front, so if an id were entered twice the first row would win, while pageCount
// would still count the pages of both.
const ConversationScript* ConversationScript::forConvo(int id) {
    // Taken by reference because the row's address is returned; a copy made by the loop would be
    // gone by then.
    for (const ConversationScript& script : all())
        if (script.id == id)
            return &script;
    // A caller has to test for this before it reads the steps.
    return nullptr;
}

// Adds up the lines of each step of each script, anew on every call. Scripts 0 to 3 give 0 + 3 + 4
// + 6 = 13, the first adding nothing because its three steps are newspapers. A text used twice
// would count twice.
int ConversationScript::pageCount() {
    int pages = 0;
    for (const ConversationScript& script : all())
        for (const Step& step : script.steps)
            pages += static_cast<int>(step.lines.size());
    return pages;
}
