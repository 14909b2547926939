/* The device provider that lists the virtual cameras, their devices, and the
 * plugin's registration. */
#include "testcams.h"

/* GST_PLUGIN_DEFINE at the end of the file expands to code that reads PACKAGE, so the name must be
   defined before that point. */
#define PACKAGE "lensora"

/* ------------------------------------------------------------ device */

struct _TestCamsDevice
{
  GstDevice parent;
  guint index;                  /* into testcams_table() */
};

G_DEFINE_TYPE (TestCamsDevice, testcams_device, GST_TYPE_DEVICE);

/* Only the table index travels from the device to its element; the element is told which camera to
   play through its "device" property. A failed factory call is passed on as NULL. */
static GstElement *
device_create_element (GstDevice * device, const gchar * name)
{
  GstElement *element = gst_element_factory_make ("lensoratestcamsrc", name);
  if (element != NULL)
    g_object_set (element, "device", TESTCAMS_DEVICE (device)->index, NULL);
  return element;
}

/* Points an existing camera source at this device instead of building a new one. FALSE for an
   element of another type tells the caller that it was not changed. */
static gboolean
device_reconfigure_element (GstDevice * device, GstElement * element)
{
  if (!TESTCAMS_IS_CAM_SRC (element))
    return FALSE;
  g_object_set (element, "device", TESTCAMS_DEVICE (device)->index, NULL);
  return TRUE;
}

static void
testcams_device_init (TestCamsDevice * self)
{
  (void) self;
}

static void
testcams_device_class_init (TestCamsDeviceClass * klass)
{
  GST_DEVICE_CLASS (klass)->create_element = device_create_element;
  GST_DEVICE_CLASS (klass)->reconfigure_element = device_reconfigure_element;
}

static GstDevice *
device_new (guint index)
{
  g_autofree gchar *path = g_strdup_printf ("testcam:%u", index);
  g_autoptr (GstStructure) properties = gst_structure_new ("lensora-testcams-proplist",
      "device.api", G_TYPE_STRING, "lensora-testcams",
      "device.path", G_TYPE_STRING, path, NULL);
  g_autoptr (GstCaps) caps = gst_caps_from_string (testcams_caps_of (index));
  TestCamsDevice *device = g_object_new (TESTCAMS_TYPE_DEVICE,
      "display-name", testcams_name_of (index), "device-class", "Video/Source",
      "caps", caps, "properties", properties, NULL);
  device->index = index;
  return GST_DEVICE (device);
}

/* ------------------------------------------------------------ provider */

/* Probed, the provider lists the cameras the words name now. Started (a
 * device monitor that watches), it reads the words again every
 * TESTCAM_SYNC_MS on the default main context, where a program may read its
 * environment (Qt's event loop runs it on the GUI thread), and posts
 * device-added and device-removed for what changed, as hardware would. */
struct _TestCamsProvider
{
  GstDeviceProvider parent;
  GSource *sync;                /* while started */
  GstDevice **listed;           /* per camera of the table: its device while listed */
  gchar *words;                 /* as last read, for the tests that wait for them */
};

G_DEFINE_TYPE (TestCamsProvider, testcams_provider, GST_TYPE_DEVICE_PROVIDER);

enum
{
  PROV_PROP_0,
  PROV_PROP_WORDS,
};

static void
read_words (TestCamsProvider * self)
{
  gchar *words = testcams_read_words ();
  GST_OBJECT_LOCK (self);
  g_free (self->words);
  self->words = words;
  GST_OBJECT_UNLOCK (self);
}

static GList *
provider_probe (GstDeviceProvider * provider)
{
  read_words (TESTCAMS_PROVIDER (provider));
  guint count;
  testcams_table (&count);
  GList *devices = NULL;
  for (guint i = 0; i < count; i++) {
    if (testcams_is_enabled (i))
      devices = g_list_prepend (devices, device_new (i));
  }
  return g_list_reverse (devices);
}

/* A listed device whose name or formats the words changed goes and comes
 * back as the other one. */
static gboolean
device_is_current (GstDevice * device, guint index)
{
  g_autofree gchar *name = gst_device_get_display_name (device);
  g_autoptr (GstCaps) caps = gst_device_get_caps (device);
  g_autoptr (GstCaps) wanted = gst_caps_from_string (testcams_caps_of (index));
  return g_strcmp0 (name, testcams_name_of (index)) == 0 && gst_caps_is_equal (caps, wanted);
}

static gboolean
provider_sync (gpointer data)
{
  TestCamsProvider *self = data;
  GstDeviceProvider *provider = GST_DEVICE_PROVIDER (self);
  read_words (self);
  guint count;
  testcams_table (&count);
  for (guint i = 0; i < count; i++) {
    const gboolean wanted = testcams_is_enabled (i);
    if (self->listed[i] != NULL && (!wanted || !device_is_current (self->listed[i], i))) {
      gst_device_provider_device_remove (provider, self->listed[i]);
      gst_clear_object (&self->listed[i]);
    }
    if (wanted && self->listed[i] == NULL) {
      self->listed[i] = gst_object_ref_sink (device_new (i));
      gst_device_provider_device_add (provider, self->listed[i]);
    }
  }
  return G_SOURCE_CONTINUE;
}

static gboolean
provider_start (GstDeviceProvider * provider)
{
  TestCamsProvider *self = TESTCAMS_PROVIDER (provider);
  guint count;
  testcams_table (&count);
  self->listed = g_new0 (GstDevice *, count);
  provider_sync (self);
  self->sync = g_timeout_source_new (TESTCAM_SYNC_MS);
  g_source_set_callback (self->sync, provider_sync, self, NULL);
  g_source_attach (self->sync, NULL);
  return TRUE;
}

/* The base class drops its own list of the devices. */
static void
provider_stop (GstDeviceProvider * provider)
{
  TestCamsProvider *self = TESTCAMS_PROVIDER (provider);
  g_source_destroy (self->sync);
  g_clear_pointer (&self->sync, g_source_unref);
  guint count;
  testcams_table (&count);
  for (guint i = 0; i < count; i++)
    gst_clear_object (&self->listed[i]);
  g_clear_pointer (&self->listed, g_free);
}

static void
provider_get_property (GObject * object, guint id, GValue * value, GParamSpec * pspec)
{
  TestCamsProvider *self = TESTCAMS_PROVIDER (object);
  if (id == PROV_PROP_WORDS) {
    GST_OBJECT_LOCK (self);
    g_value_set_string (value, self->words);
    GST_OBJECT_UNLOCK (self);
  } else {
    G_OBJECT_WARN_INVALID_PROPERTY_ID (object, id, pspec);
  }
}

static void
provider_finalize (GObject * object)
{
  g_free (TESTCAMS_PROVIDER (object)->words);
  G_OBJECT_CLASS (testcams_provider_parent_class)->finalize (object);
}

static void
testcams_provider_init (TestCamsProvider * self)
{
  (void) self;
}

static void
testcams_provider_class_init (TestCamsProviderClass * klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);
  object_class->get_property = provider_get_property;
  object_class->finalize = provider_finalize;
  g_object_class_install_property (object_class, PROV_PROP_WORDS,
      g_param_spec_string ("words", "Words", "The words as last read (\"<variable>\\n<file>\")",
          NULL, G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
  GstDeviceProviderClass *provider_class = GST_DEVICE_PROVIDER_CLASS (klass);
  provider_class->probe = provider_probe;
  provider_class->start = provider_start;
  provider_class->stop = provider_stop;
  gst_device_provider_class_set_static_metadata (provider_class,
      "Lensora virtual cameras", "Source/Video",
      "Lists cameras made from videotestsrc", "Lensora");
}

/* ------------------------------------------------------------ plugin */

static gboolean
plugin_init (GstPlugin * plugin)
{
  /* Rank NONE keeps the source out of autoplugging; a provider below
   * MARGINAL would be ignored by device monitors. */
  return gst_element_register (plugin, "lensoratestcamsrc", GST_RANK_NONE,
      TESTCAMS_TYPE_CAM_SRC)
      && gst_device_provider_register (plugin, "lensoratestcamprovider", GST_RANK_MARGINAL,
      TESTCAMS_TYPE_PROVIDER);
}

GST_PLUGIN_DEFINE (GST_VERSION_MAJOR, GST_VERSION_MINOR, lensoratestcams,
    "Virtual cameras for testing Lensora", plugin_init, "1.0", "LGPL", "Lensora",
    "Lensora")
