#pragma once

// The video-wall splice model as the device reports it. Passed by value over direct connections.
struct matrixStatus
{
    int row = 0;
    int column = 0;
    int rowGap = 0;
    int columnGap = 0;
};
