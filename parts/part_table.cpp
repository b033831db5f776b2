#include "parts/part_table.h"

#include "parts/parts.h"

DemoPart PartTable[9] = {
    {Part1Init, Part1Render, Part1Sync, "intro"},
    {Part2Init, Part2Render, Part2Sync, "tunnels"},
    {Part3Init, Part3Render, Part3Sync, "face"},
    {Part4Init, Part4Render, Part4Sync, "description"},
    {Part5Init, Part5Render, Part5Sync, "greetings"},
    {Part6Init, Part6Render, Part6Sync, "wobble"},
    {Part7Init, Part7Render, Part7Sync, "textscene"},
    {Part8Init, Part8Render, Part8Sync, "mirror"},
    {Part9Init, Part9Render, Part9Sync, "outro"},
};

const char* PartName(int n) {
    if (n < 1) return "black";
    if (n > 9) return "end";
    const char* name = PartTable[n - 1].name;
    return name ? name : "?";
}
