#pragma once

// The program directory belongs to the site's group (set-group-id, so what is created there
// gets that group), and its members work in turn: each member writes the files another one
// created (aa.txt, vahaPLX.log, verze.log, downloads, templates).
namespace vaha {

// Lets the group read and write every file and directory this process creates from now on:
// clears the group's bits from the file mode creation mask and keeps what the user chose for
// others. Called once at the program's start.
void shareNewFilesWithGroup();

// Gives the group read and write on an open file this process's user owns, when it lacks them
// (a file created before the mask was set, or by an older build). Another user's file is left
// as it is. True when the group may read and write the file afterwards.
bool letGroupWrite(int fd);

} // namespace vaha
