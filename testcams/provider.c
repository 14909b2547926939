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
device_new (guint index, const TestCamDef * cam)
{
  /* The index makes the path unique where the name is not: the two cameras called "Virtual Camera
     1" get testcam:0 and testcam:2. */
  g_autofree gchar *path = g_strdup_printf ("testcam:%u", index);
  g_autoptr (GstStructure) properties = gst_structure_new ("lensora-testcams-proplist",
      "device.api", G_TYPE_STRING, "lensora-testcams",
      "device.path", G_TYPE_STRING, path, NULL);
  g_autoptr (GstCaps) caps = gst_caps_from_string (cam->caps);
  TestCamsDevice *device = g_object_new (TESTCAMS_TYPE_DEVICE,
      "display-name", cam->name, "device-class", "Video/Source",
      "caps", caps, "properties", properties, NULL);
  /* The index is a plain field, not a property, so it can only be set after g_object_new; both
     element callbacks above read it. */
  device->index = index;
  return GST_DEVICE (device);
}

/* ------------------------------------------------------------ provider */

struct _TestCamsProvider
{
  GstDeviceProvider parent;
};

G_DEFINE_TYPE (TestCamsProvider, testcams_provider, GST_TYPE_DEVICE_PROVIDER);

/* The cameras never come and go by themselves, so probing is all there is:
 * without start(), monitors fall back to it. */
static GList *
provider_probe (GstDeviceProvider * provider)
{
  (void) provider;
  guint count;
  const TestCamDef *table = testcams_table (&count);
  GList *devices = NULL;
  for (guint i = 0; i < count; i++) {
    /* A skipped camera leaves a gap and does not renumber the rest. With LENSORA_TESTCAMS=broken
       the devices carry the indices 0, 1 and 3, which stay valid for the table. */
    if (testcams_is_enabled (i))
      devices = g_list_prepend (devices, device_new (i, &table[i]));
  }
  /* Prepending is cheap but turns the order round; reversing once restores the order of the table. */
  return g_list_reverse (devices);
}

static void
testcams_provider_init (TestCamsProvider * self)
{
  (void) self;
}

static void
testcams_provider_class_init (TestCamsProviderClass * klass)
{
  GstDeviceProviderClass *provider_class = GST_DEVICE_PROVIDER_CLASS (klass);
  provider_class->probe = provider_probe;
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
