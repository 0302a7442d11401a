#pragma once
/* The calls of libisoburn and libburn, in C: their headers declare the same
   structures in two scopes when read as C++. Internal to the disc layer;
   disc_libraries.h and disc_drives.h are the C++ side. */

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

struct Iso_Image;

/* Starts the three libraries, messages queued from WARNING on and never
   printed; 1 on success, else 0 with the libraries' reason in `reason`. */
int burn_glue_start(char* reason, size_t size);

/* Takes the oldest queued message; 1 when there was one. */
int burn_glue_take_message(char* severity, size_t severitySize, char* text, size_t textSize);

struct burn_glue_drive {
  char address[1024];
  char vendor[9];
  char product[17];
};

/* Scans for optical drives, releases them again and gives up to `max` of
   them; the number given. */
int burn_glue_scan(struct burn_glue_drive* drives, int max);

/* The free bytes of the medium in the drive at the address; 1 when the drive
   could be grabbed and holds a blank or appendable medium, else 0. */
int burn_glue_free_bytes(const char* address, long long* bytes);

/* Progress of a write: event 1 blocks (done, total), 3 track (current,
   total), 7 preparing (seconds, 1). */
typedef void (*burn_glue_progress)(void* context, int event, int n, int total);

/* Writes the image as a new ISO 9660 + Joliet session to the drive at the
   address ("stdio:PATH" for an image file); 1 when the drive wrote well. */
int burn_glue_write(const char* address, struct Iso_Image* image, burn_glue_progress progress,
                    void* context);

#ifdef __cplusplus
}
#endif
