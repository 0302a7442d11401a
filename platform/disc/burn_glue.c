/*
 * Wraps the disc libraries in a few plain C calls: start them, take queued messages, list drives,
 * ask for free space and write an image. burn_glue_start must come first, since the others use the
 * libraries it initializes. Free space and writing follow the same path: grab the drive, check
 * that its medium is writable, do the work and release the drive whatever happened. Failures
 * return 0, and the libraries' reasons wait in a message queue that burn_glue_take_message empties
 * one by one.
 */
#include "platform/disc/burn_glue.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

// libisoburn.h wants the integer types, libisofs.h and libburn.h before it.
// clang-format off
#include <libisofs/libisofs.h>
#include <libburn/libburn.h>
#include <libisoburn/libisoburn.h>
// clang-format on

static void copy_text(char* to, size_t size, const char* from) {
  if (size == 0) return;
  // Text that is too long is cut, and the result always ends in a zero byte.
  snprintf(to, size, "%s", from);
}

// Works in place: "ABC  " becomes "ABC", and a text of spaces alone becomes empty.
static void trim_right(char* text) {
  size_t n = strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = 0;
}

int burn_glue_start(char* reason, size_t size) {
  char message[1024] = {0};
  if (isoburn_initialize(message, 0) != 1) {
    copy_text(reason, size, message);
    return 0;
  }
  /* Names on the disc come as UTF-8 whatever the process's locale says. */
  iso_set_local_charset("UTF-8", 0);
  /* A file that cannot be read while the image is made ends the image
     instead of leaving a hole of zeros in it. */
  iso_set_abort_severity("MISHAP");
  burn_msgs_set_severities("WARNING", "NEVER", "disc: ");
  return 1;
}

int burn_glue_take_message(char* severity, size_t severitySize, char* text, size_t textSize) {
  char message[BURN_MSGS_MESSAGE_LEN] = {0}, level[80] = {0};
  int code = 0, error = 0;
  // Taking a message removes it from the queue, so callers can repeat until this gives 0. The
  // numeric codes are dropped.
  if (burn_msgs_obtain("WARNING", &code, message, &error, level) != 1) return 0;
  copy_text(severity, severitySize, level);
  copy_text(text, textSize, message);
  return 1;
}

int burn_glue_scan(struct burn_glue_drive* drives, int max) {
  struct burn_drive_info* infos = NULL;
  unsigned int count = 0;
  int done;
  int found = 0;
  while ((done = burn_drive_scan(&infos, &count)) == 0) usleep(10 * 1000);
  // The scan runs in the background: 0 means still busy, asked again every 10 ms, and a negative
  // value means it failed.
  if (done < 0) return 0;
  for (unsigned int i = 0; i < count; ++i) {
    char address[BURN_DRIVE_ADR_LEN] = {0};
    // Drives beyond max, or without an address, are not reported, but the loop goes on because the
    // scan grabbed them too and each must be let go below.
    if (found < max && burn_drive_d_get_adr(infos[i].drive, address) > 0) {
      struct burn_glue_drive* d = &drives[found++];
      copy_text(d->address, sizeof d->address, address);
      copy_text(d->vendor, sizeof d->vendor, infos[i].vendor);
      copy_text(d->product, sizeof d->product, infos[i].product);
      trim_right(d->vendor);
      trim_right(d->product);
    }
    burn_drive_info_forget(&infos[i], 0);
  }
  burn_drive_info_free(infos);
  return found;
}

/* Grabs the drive at the address; flags as isoburn_drive_aquire. */
static struct burn_drive* grab(const char* address, int flags, struct burn_drive_info** infos) {
  char adr[BURN_DRIVE_ADR_LEN];
  // The library takes a writable string, so it gets a copy of the address.
  copy_text(adr, sizeof adr, address);
  *infos = NULL;
  // On failure the caller gets NULL and still passes both pointers to release, which accepts them.
  if (isoburn_drive_aquire(infos, adr, flags) != 1) return NULL;
  return (*infos)[0].drive;
}

static void release(struct burn_drive* drive, struct burn_drive_info* infos) {
  // The drive belongs to the info array, so it is released before the array is freed.
  if (drive) isoburn_drive_release(drive, 0);
  if (infos) burn_drive_info_free(infos);
}

static int writable(struct burn_drive* drive) {
  enum burn_disc_status status = isoburn_disc_get_status(drive);
  // An appendable disc can take a further session; a full disc or an empty drive counts as not
  // writable.
  return status == BURN_DISC_BLANK || status == BURN_DISC_APPENDABLE;
}

int burn_glue_free_bytes(const char* address, long long* bytes) {
  struct burn_drive_info* infos = NULL;
  struct burn_drive* drive = grab(address, 0, &infos);
  int ok = 0;
  *bytes = 0;
  if (drive && writable(drive)) {
    // The library may report a negative size; the caller then sees 0 bytes, yet still success, as
    // the medium is writable.
    off_t space = isoburn_disc_available_space(drive, NULL);
    *bytes = space > 0 ? (long long)space : 0;
    ok = 1;
  }
  release(drive, infos);
  return ok;
}

/* Follows an asynchronous write to its end. */
static void follow(struct burn_drive* drive, burn_glue_progress progress, void* context) {
  struct burn_progress p;
  for (;;) {
    memset(&p, 0, sizeof p);
    enum burn_drive_status status = burn_drive_get_status(drive, &p);
    // A drive turns idle after a failed write as well, so the caller has to ask separately whether
    // it went well.
    if (status == BURN_DRIVE_IDLE) return;
    if (progress) {
      // Tracks count from 0 in the library, so the first of one is reported as 1 of 1. Other
      // states, such as formatting, report nothing.
      if (status == BURN_DRIVE_WRITING)
        progress(context, 1, p.sector, p.sectors);
      else if (status == BURN_DRIVE_CLOSING_TRACK || status == BURN_DRIVE_CLOSING_SESSION ||
               status == BURN_DRIVE_WRITING_LEADOUT)
        progress(context, 3, p.track + 1, p.tracks);
    }
    usleep(50 * 1000);
  }
}

static int write_disc(struct burn_drive* drive, burn_glue_progress progress, void* context) {
  struct isoburn_imgen_opts* options = NULL;
  struct burn_disc* disc = NULL;
  int ok = 0;
  isoburn_igopt_new(&options, 0);
  // ISO level 3 allows files of 4 GiB and more.
  isoburn_igopt_set_level(options, 3);
  /* Joliet names; an image file starts at block 0, like a pressed disc. */
  isoburn_igopt_set_extensions(options, isoburn_igopt_joliet | isoburn_igopt_no_emul_toc);
  // Once this succeeds the prepared image must be either written or cancelled; both branches below
  // end in the same clean-up.
  if (isoburn_prepare_disc(drive, &disc, options) == 1) {
    struct burn_write_opts* write = burn_write_opts_new(drive);
    char reasons[BURN_REASONS_LEN] = {0};
    burn_write_opts_set_perform_opc(write, 0);
    burn_write_opts_set_underrun_proof(write, 1);
    // Picks a write type that suits both medium and disc layout, or explains in reasons why none
    // does.
    if (burn_write_opts_auto_write_type(write, disc, reasons, 0) != BURN_WRITE_NONE) {
      if (progress) progress(context, 7, 0, 1);
      isoburn_disc_write(write, disc);
      follow(drive, progress, context);
      // The session is activated only after a good write, and both must succeed for the disc to
      // count as written.
      ok = isoburn_drive_wrote_well(drive) == 1 && isoburn_activate_session(drive) == 1;
    } else {
      // Puts the explanation in the message queue, where the caller finds it like any library
      // message.
      burn_msgs_submit(0, reasons, 0, "SORRY", drive);
      isoburn_cancel_prepared_write(drive, NULL, 0);
    }
    // Waits for the threads that generate the image to end, before the objects they use are freed.
    isoburn_sync_after_write(drive, NULL, 0);
    burn_write_opts_free(write);
    burn_disc_free(disc);
  }
  isoburn_igopt_destroy(&options, 0);
  return ok;
}

int burn_glue_write(const char* address, struct Iso_Image* image, burn_glue_progress progress,
                    void* context) {
  struct burn_drive_info* infos = NULL;
  /* Flag bit 2: an image file is cut to the end of what is written. */
  struct burn_drive* drive = grab(address, 4, &infos);
  int ok = 0;
  if (drive && writable(drive)) {
    /* The drive keeps a reference of its own. */
    iso_image_ref(image);
    // The image must be attached before write_disc, which prepares the session from the drive's
    // attached image.
    if (isoburn_attach_image(drive, image) == 1) ok = write_disc(drive, progress, context);
  }
  release(drive, infos);
  return ok;
}
