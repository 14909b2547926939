/* The control ioctls: enumeration, menus, reads and writes (clamped, rounded
 * to the step, refused while an automatic partner owns the control, as
 * uvcvideo does) and the control events they raise. */
#define _GNU_SOURCE
#include "v4l2emu.h"

/* Answers the V4L2 control requests from two parallel tables: the profile's ctrls describe the
   controls and d->vals holds the current value at the same index. A request finds its control by
   id, fills the client's struct in place and ends in finish(). Writes go through ctrl_set_from,
   which has ctrl_set and ctrl_check judge the value and then queues events on the subscribed
   handles. Whether an automatic control makes another one inactive is not stored but worked out by
   ctrl_flags, so a write has to compare flags before and after. */
int
ctrl_index(Dev *d, guint32 id)
{
    for (guint i = 0; i < d->prof->nctrls; i++)
        if (d->prof->ctrls[i].id == id)
            return (int) i;
    return -1;
}

gint64
ctrl_val(Dev *d, guint32 id)
{
    /* A control the profile lacks reads as 0, which callers cannot tell from a real 0. */
    int i = ctrl_index(d, id);
    return i < 0 ? 0 : d->vals[i];
}

guint32
ctrl_flags(Dev *d, const CtrlDef *c)
{
    guint32 f = c->flags;
    /* The presence test is needed here: a missing auto control would read as 0, which is not
       V4L2_EXPOSURE_MANUAL, and would lock the exposure for good. The two tests below need none,
       since 0 there means the automatic is off. */
    if (c->id == V4L2_CID_EXPOSURE_ABSOLUTE && ctrl_index(d, V4L2_CID_EXPOSURE_AUTO) >= 0 &&
        ctrl_val(d, V4L2_CID_EXPOSURE_AUTO) != V4L2_EXPOSURE_MANUAL)
        f |= V4L2_CTRL_FLAG_INACTIVE;
    if (c->id == V4L2_CID_WHITE_BALANCE_TEMPERATURE && ctrl_val(d, V4L2_CID_AUTO_WHITE_BALANCE))
        f |= V4L2_CTRL_FLAG_INACTIVE;
    if (c->id == V4L2_CID_FOCUS_ABSOLUTE && ctrl_val(d, V4L2_CID_FOCUS_AUTO))
        f |= V4L2_CTRL_FLAG_INACTIVE;
    return f;
}

/* Next control after id (the V4L2_CTRL_FLAG_NEXT_CTRL walk, by id order). */
int
ctrl_next(Dev *d, guint32 id)
{
    int best = -1;
    for (guint i = 0; i < d->prof->nctrls; i++) {
        guint32 cid = d->prof->ctrls[i].id;
        /* Takes the smallest id above the given one, so the table need not be sorted: with ids 5,
           9 and 7, the walk after 5 gives 7, then 9, then -1, which ends the client's enumeration
           with EINVAL. */
        if (cid > id && (best < 0 || cid < d->prof->ctrls[best].id))
            best = (int) i;
    }
    return best;
}

int
ctrl_lookup(Dev *d, guint32 qid)
{
    /* The walk flags travel in the high bits of the id and must be stripped before ids are
       compared. */
    guint32 id = qid & ~(V4L2_CTRL_FLAG_NEXT_CTRL | V4L2_CTRL_FLAG_NEXT_COMPOUND);
    if (qid & V4L2_CTRL_FLAG_NEXT_CTRL) /* no compound controls here */
        return ctrl_next(d, id);
    if (qid & V4L2_CTRL_FLAG_NEXT_COMPOUND)
        return -1;
    return ctrl_index(d, id);
}

/* Validate and normalise a new value; returns 0 or an errno. */
int
ctrl_check(Dev *d, const CtrlDef *c, gint64 *v)
{
    switch (c->type) {
    case V4L2_CTRL_TYPE_CTRL_CLASS:
        return EACCES;
    case V4L2_CTRL_TYPE_MENU:
        /* The range test must come first, because the value is then used as an index into menu[].
           A NULL entry is a gap in the menu and gives EINVAL, not ERANGE. */
        if (*v < c->min || *v > c->max)
            return ERANGE;
        if (!c->menu[*v])
            return EINVAL;
        return 0;
    case V4L2_CTRL_TYPE_BOOLEAN:
        *v = *v ? 1 : 0;
        return 0;
    default: {
        /* Out of range integers are clamped, not refused, then rounded to the nearest step counted
           from min. With 0..255 and step 10, 37 becomes (37 + 5) / 10 * 10 = 40; 255 rounds up to
           260 and the final MIN brings it back to 255. */
        gint64 x = CLAMP(*v, c->min, c->max);
        if (c->step > 1)
            x = c->min + (x - c->min + c->step / 2) / c->step * c->step;
        *v = MIN(x, c->max);
        (void) d;
        return 0;
    }
    }
}


void
queue_ctrl_event(Dev *d, Fh *from, const CtrlDef *c, guint32 changes)
{
    for (GList *l = d->fhs; l; l = l->next) {
        Fh *fh = l->data;
        for (guint k = 0; fh->subs && k < fh->subs->len; k++) {
            struct v4l2_event_subscription *sub = &g_array_index(fh->subs, struct v4l2_event_subscription, k);
            if (sub->type != V4L2_EVENT_CTRL || sub->id != c->id)
                continue;
            /* The writer is not told of its own change unless it asked for feedback. A NULL from
               matches no handle, so then nobody is skipped. */
            if (fh == from && !(sub->flags & V4L2_EVENT_SUB_FL_ALLOW_FEEDBACK))
                continue;
            struct v4l2_event *ev = g_new0(struct v4l2_event, 1);
            ev->type = V4L2_EVENT_CTRL;
            ev->id = c->id;
            ev->u.ctrl.changes = changes;
            ev->u.ctrl.type = c->type;
            ev->u.ctrl.value64 = ctrl_val(d, c->id);
            ev->u.ctrl.flags = ctrl_flags(d, c);
            ev->u.ctrl.minimum = (gint32) c->min;
            ev->u.ctrl.maximum = (gint32) c->max;
            ev->u.ctrl.step = (gint32) c->step;
            ev->u.ctrl.default_value = (gint32) c->def;
            ev->sequence = fh->ev_seq++;
            clock_gettime(CLOCK_MONOTONIC, &ev->timestamp);
            /* The handle's queue owns the event from here; it is freed when dequeued or when the
               handle goes. */
            g_queue_push_tail(&fh->events, ev);
        }
    }
}

int
ctrl_set_from(Dev *d, Fh *from, int i, gint64 v)
{
    const CtrlDef *c = &d->prof->ctrls[i];
    /* Flags are derived from values, so they have to be recorded before the write to show which
       controls it switches. */
    guint32 before[64];
    for (guint k = 0; k < d->prof->nctrls && k < 64; k++)
        before[k] = ctrl_flags(d, &d->prof->ctrls[k]);
    gint64 old = d->vals[i];
    int err = ctrl_set(d, i, v, TRUE);
    if (err)
        return err;
    /* Compared after normalising: writing 300 to a control already at its maximum of 255 raises no
       event. */
    if (d->vals[i] != old)
        queue_ctrl_event(d, from, c, V4L2_EVENT_CTRL_CH_VALUE);
    /* Switching automatic exposure to manual, for example, clears INACTIVE on the absolute
       exposure. That event goes out with a NULL source, so the writer hears of it too. */
    for (guint k = 0; k < d->prof->nctrls && k < 64; k++)
        if (ctrl_flags(d, &d->prof->ctrls[k]) != before[k]) /* a slave went (in)active */
            queue_ctrl_event(d, NULL, &d->prof->ctrls[k], V4L2_EVENT_CTRL_CH_FLAGS);
    return 0;
}

int
ctrl_set(Dev *d, int i, gint64 v, gboolean apply)
{
    const CtrlDef *c = &d->prof->ctrls[i];
    /* Checks and normalises the local v, so d->vals never receives a raw value. With apply FALSE
       the same checks run and nothing is stored. */
    int err = ctrl_check(d, c, &v);
    if (err)
        return err;
    /* as uvcvideo: a control that its automatic master owns cannot be written */
    if (ctrl_flags(d, c) & V4L2_CTRL_FLAG_INACTIVE)
        return EACCES;
    if (apply)
        d->vals[i] = v;
    return 0;
}

void
do_queryctrl(Dev *d, UMockdevIoctlClient *cl)
{
    struct v4l2_queryctrl *q = arg_struct(cl, sizeof *q, NULL);
    if (!q)
        return finish(d, cl, -1, EFAULT, NULL);
    int i = ctrl_lookup(d, q->id);
    if (i < 0)
        return finish(d, cl, -1, EINVAL, NULL);
    const CtrlDef *c = &d->prof->ctrls[i];
    /* The requested id is overwritten here, so the lookup has to be done before. The reply carries
       the real id without walk flags, which the client passes back to continue the walk. */
    memset(q, 0, sizeof *q);
    q->id = c->id;
    q->type = c->type;
    g_strlcpy((char *) q->name, c->name, sizeof q->name);
    q->minimum = c->min;
    q->maximum = c->max;
    q->step = c->step;
    q->default_value = c->def;
    q->flags = ctrl_flags(d, c);
    finish(d, cl, 0, 0, c->name);
}

void
do_query_ext_ctrl(Dev *d, UMockdevIoctlClient *cl)
{
    struct v4l2_query_ext_ctrl *q = arg_struct(cl, sizeof *q, NULL);
    if (!q)
        return finish(d, cl, -1, EFAULT, NULL);
    int i = ctrl_lookup(d, q->id);
    if (i < 0)
        return finish(d, cl, -1, EINVAL, NULL);
    const CtrlDef *c = &d->prof->ctrls[i];
    memset(q, 0, sizeof *q);
    q->id = c->id;
    q->type = c->type;
    g_strlcpy(q->name, c->name, sizeof q->name);
    q->minimum = c->min;
    q->maximum = c->max;
    q->step = c->step;
    q->default_value = c->def;
    q->flags = ctrl_flags(d, c);
    q->elem_size = c->type == V4L2_CTRL_TYPE_CTRL_CLASS ? 0 : 4;
    q->elems = 1;
    finish(d, cl, 0, 0, c->name);
}

void
do_querymenu(Dev *d, UMockdevIoctlClient *cl)
{
    struct v4l2_querymenu *q = arg_struct(cl, sizeof *q, NULL);
    if (!q)
        return finish(d, cl, -1, EFAULT, NULL);
    int i = ctrl_index(d, q->id);
    if (i < 0 || d->prof->ctrls[i].type != V4L2_CTRL_TYPE_MENU)
        return finish(d, cl, -1, EINVAL, NULL);
    const CtrlDef *c = &d->prof->ctrls[i];
    if ((gint64) q->index < c->min || (gint64) q->index > c->max || !c->menu[q->index])
        return finish(d, cl, -1, EINVAL, NULL);
    /* Both inputs sit in the struct that is about to be cleared, so they are kept aside for the
       reply. */
    guint32 id = q->id, idx = q->index;
    memset(q, 0, sizeof *q);
    q->id = id;
    q->index = idx;
    g_strlcpy((char *) q->name, c->menu[idx], sizeof q->name);
    finish(d, cl, 0, 0, c->menu[idx]);
}

void
do_g_s_ctrl(Dev *d, UMockdevIoctlClient *cl, gboolean set)
{
    struct v4l2_control *q = arg_struct(cl, sizeof *q, NULL);
    if (!q)
        return finish(d, cl, -1, EFAULT, NULL);
    int i = ctrl_index(d, q->id);
    if (i < 0 || d->prof->ctrls[i].type == V4L2_CTRL_TYPE_CTRL_CLASS)
        return finish(d, cl, -1, EINVAL, NULL);
    if (set) {
        int err = ctrl_set_from(d, fh_of(cl), i, q->value);
        if (err)
            return finish(d, cl, -1, err, NULL);
    }
    /* Reads and writes both answer with the stored value, so a client that wrote 37 may see 40. */
    q->value = (gint32) d->vals[i];
    char ex[64];
    snprintf(ex, sizeof ex, "%s=%d", d->prof->ctrls[i].name, q->value);
    finish(d, cl, 0, 0, ex);
}

void
do_ext_ctrls(Dev *d, UMockdevIoctlClient *cl, unsigned long req)
{
    UMockdevIoctlData *sd = NULL;
    GError *e = NULL;
    struct v4l2_ext_controls *x = arg_struct(cl, sizeof *x, &sd);
    if (!x)
        return finish(d, cl, -1, EFAULT, NULL);
    if (x->count == 0)
        return finish(d, cl, 0, 0, "count=0");
    if (x->count > 64) {
        /* An error_idx equal to count tells the client that the request failed before any control
           was touched. */
        x->error_idx = x->count;
        return finish(d, cl, -1, EINVAL, NULL);
    }
    /* The control array is a second block behind a pointer in the client's struct and has to be
       resolved separately, once count is known to be within bounds. */
    UMockdevIoctlData *cd = umockdev_ioctl_data_resolve(sd, offsetof(struct v4l2_ext_controls, controls),
                                                         x->count * sizeof(struct v4l2_ext_control), &e);
    if (!cd) {
        g_clear_error(&e);
        return finish(d, cl, -1, EFAULT, NULL);
    }
    g_object_unref(cd);
    struct v4l2_ext_control *cs = (struct v4l2_ext_control *) cd->data;
    gboolean defval = x->which == V4L2_CTRL_WHICH_DEF_VAL;
    if (x->which == V4L2_CTRL_WHICH_REQUEST_VAL) {
        x->error_idx = x->count;
        return finish(d, cl, -1, EACCES, NULL);
    }
    if (defval && req != VIDIOC_G_EXT_CTRLS) {
        x->error_idx = x->count;
        return finish(d, cl, -1, EINVAL, NULL);
    }
    /* validation pass: ids exist, belong to the class asked for, values fit */
    for (guint k = 0; k < x->count; k++) {
        int i = ctrl_index(d, cs[k].id);
        /* A which of zero accepts controls of mixed classes; otherwise each id must belong to the
           class named, except when defaults are asked for. */
        gboolean bad = i < 0 || (x->which && !defval && V4L2_CTRL_ID2WHICH(cs[k].id) != x->which);
        if (!bad && d->prof->ctrls[i].type == V4L2_CTRL_TYPE_CTRL_CLASS) {
            x->error_idx = req == VIDIOC_TRY_EXT_CTRLS ? k : x->count;
            return finish(d, cl, -1, EACCES, NULL);
        }
        if (bad) {
            x->error_idx = req == VIDIOC_TRY_EXT_CTRLS ? k : x->count;
            return finish(d, cl, -1, EINVAL, NULL);
        }
        if (req != VIDIOC_G_EXT_CTRLS) {
            /* Checked on a copy, so a request refused here leaves the client's values as they
               were. */
            gint64 v = cs[k].value;
            int err = ctrl_check(d, &d->prof->ctrls[i], &v);
            if (err) {
                x->error_idx = k;
                return finish(d, cl, -1, err, NULL);
            }
        }
    }
    GString *ex = g_string_new(NULL);
    for (guint k = 0; k < x->count; k++) {
        int i = ctrl_index(d, cs[k].id);
        if (req == VIDIOC_S_EXT_CTRLS) {
            /* Entries are applied in order, and an inactive control is first refused here. Manual
               exposure followed by an absolute exposure therefore works in one call, as the first
               write has already unlocked the second. */
            int err = ctrl_set_from(d, fh_of(cl), i, cs[k].value);
            if (err) {
                x->error_idx = k;
                g_string_free(ex, TRUE);
                return finish(d, cl, -1, err, NULL);
            }
        } else if (req == VIDIOC_TRY_EXT_CTRLS) {
            /* A try hands back the normalised value and leaves the device alone. */
            gint64 v = cs[k].value;
            ctrl_check(d, &d->prof->ctrls[i], &v);
            cs[k].value = (gint32) v;
            continue;
        }
        cs[k].value = (gint32) (defval ? d->prof->ctrls[i].def : d->vals[i]);
        g_string_append_printf(ex, "%s%s=%d", k ? "," : "", d->prof->ctrls[i].name, cs[k].value);
    }
    finish(d, cl, 0, 0, ex->str);
    g_string_free(ex, TRUE);
}

