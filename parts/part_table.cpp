#include "parts/part_table.h"

#include "parts/parts.h"

DemoPart PartTable[9] = {
    {Part1Init, Part1Render, Part1Sync}, {Part2Init, Part2Render, Part2Sync},
    {Part3Init, Part3Render, Part3Sync}, {Part4Init, Part4Render, Part4Sync},
    {Part5Init, Part5Render, Part5Sync}, {Part6Init, Part6Render, Part6Sync},
    {Part7Init, Part7Render, Part7Sync}, {Part8Init, Part8Render, Part8Sync},
    {Part9Init, Part9Render, Part9Sync},
};
