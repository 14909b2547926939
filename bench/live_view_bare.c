/* The bare pipeline of the live-view benchmark: a gst-launch style description
 * with an element named "sink", run until SIGINT or SIGTERM. Prints one stderr
 * line per buffer reaching that sink, with its wall-clock time, as Lensora's
 * benchmark build does per painted frame, so that bench/live_view_bench.sh
 * counts both sides alike.
 *
 *   live_view_bare 'lensoratestcamsrc ! ... ! ximagesink name=sink'
 */
#include <glib-unix.h>
#include <gst/gst.h>

#include <signal.h>
#include <stdio.h>
#include <unistd.h>

typedef struct {
  GMainLoop *loop;
  gint64 frames;        /* streaming thread only while running */
  gboolean failed;
} Run;

static gboolean
stop (gpointer data)
{
  g_main_loop_quit (((Run *) data)->loop);
  return G_SOURCE_CONTINUE;
}

static GstPadProbeReturn
count_frame (GstPad * pad, GstPadProbeInfo * info, gpointer data)
{
  (void) pad;
  (void) info;
  Run *run = data;
  const gint64 now_us = g_get_real_time ();
  /* One write per line, as Lensora's benchmark build does: fprintf to the
   * unbuffered stderr may issue a system call per piece of the format. */
  char line[96];
  const int length = g_snprintf (line, sizeof line,
      "live-view-bare: frame %" G_GINT64_FORMAT " shown at %" G_GINT64_FORMAT
      ".%06" G_GINT64_FORMAT "\n", ++run->frames, now_us / G_USEC_PER_SEC,
      now_us % G_USEC_PER_SEC);
  if (length > 0)    /* a line that cannot be written is lost, nothing more */
    (void) !write (STDERR_FILENO, line, MIN ((gsize) length, sizeof line - 1));
  return GST_PAD_PROBE_OK;
}

static gboolean
on_message (GstBus * bus, GstMessage * message, gpointer data)
{
  (void) bus;
  Run *run = data;
  if (GST_MESSAGE_TYPE (message) == GST_MESSAGE_ERROR) {
    GError *error = NULL;
    gst_message_parse_error (message, &error, NULL);
    fprintf (stderr, "live-view-bare: %s\n", error ? error->message : "stream error");
    g_clear_error (&error);
    run->failed = TRUE;
    g_main_loop_quit (run->loop);
  } else if (GST_MESSAGE_TYPE (message) == GST_MESSAGE_EOS) {
    g_main_loop_quit (run->loop);
  }
  return G_SOURCE_CONTINUE;
}

int
main (int argc, char **argv)
{
  gst_init (&argc, &argv);
  if (argc != 2) {
    fprintf (stderr, "usage: %s 'PIPELINE with an element named sink'\n", argv[0]);
    return 2;
  }
  Run run = { g_main_loop_new (NULL, FALSE), 0, FALSE };
  g_unix_signal_add (SIGINT, stop, &run);
  g_unix_signal_add (SIGTERM, stop, &run);

  GError *error = NULL;
  GstElement *pipeline = gst_parse_launch (argv[1], &error);
  if (pipeline == NULL || error != NULL) {
    fprintf (stderr, "live-view-bare: %s\n", error ? error->message : "no pipeline");
    return 1;
  }
  GstElement *sink = gst_bin_get_by_name (GST_BIN (pipeline), "sink");
  if (sink == NULL) {
    fprintf (stderr, "live-view-bare: no element named sink\n");
    return 1;
  }
  GstPad *pad = gst_element_get_static_pad (sink, "sink");
  gst_pad_add_probe (pad, GST_PAD_PROBE_TYPE_BUFFER, count_frame, &run, NULL);
  gst_object_unref (pad);
  gst_object_unref (sink);

  GstBus *bus = gst_element_get_bus (pipeline);
  gst_bus_add_watch (bus, on_message, &run);
  if (gst_element_set_state (pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    fprintf (stderr, "live-view-bare: the pipeline did not start\n");
    run.failed = TRUE;
  } else {
    g_main_loop_run (run.loop);
  }
  gst_element_set_state (pipeline, GST_STATE_NULL);
  fprintf (stderr, "live-view-bare: %" G_GINT64_FORMAT " frames shown\n", run.frames);
  gst_bus_remove_watch (bus);
  gst_object_unref (bus);
  gst_object_unref (pipeline);
  g_main_loop_unref (run.loop);
  return run.failed ? 1 : 0;
}
