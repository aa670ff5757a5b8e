#!/usr/bin/python3
"""The page as a screen reader on Linux receives it: AT-SPI, over the session
bus that DBUS_SESSION_BUS_ADDRESS names. page_atspi_test.mjs starts this and
asks it, one JSON line at a time on standard input, answered by one JSON line
on standard output:
  {"op": "page", "title": T}  the accessible objects of the document named T
                              (depth first), or "nodes": null while there is
                              none, with the names of the applications seen
  {"op": "events"}            the events on live regions since the last ask
  {"op": "applications"}      the names of the applications on the bus
  {"op": "focus"}             the role and name of the object that last
                              gained the focus
The events are those a screen reader speaks a live region from: text
inserted or deleted, announcements, children added, on objects inside a live
region (their "container-live" attribute).
At its start it tells the session that a screen reader runs, as one does:
the browsers then open their accessibility to it."""
import json
import os
import sys

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi, Gio, GLib  # noqa: E402


def text_of(accessible):
    """The text of its Text interface and the caret's offset, or Nones."""
    try:
        if 'Text' not in accessible.get_interfaces():
            return None, None
        count = Atspi.Text.get_character_count(accessible)
        return Atspi.Text.get_text(accessible, 0, count), Atspi.Text.get_caret_offset(accessible)
    except GLib.Error:
        return None, None


def node_of(accessible, depth):
    text, caret = text_of(accessible)
    states = accessible.get_state_set()
    return {
        'depth': depth,
        'role': accessible.get_role_name(),
        'name': accessible.get_name(),
        'description': accessible.get_description(),
        'attributes': accessible.get_attributes() or {},
        'text': text,
        'caret': caret,
        'focused': states.contains(Atspi.StateType.FOCUSED),
        'showing': states.contains(Atspi.StateType.SHOWING),
    }


def find_documents(accessible, title, found, depth=0):
    """The web documents named `title`: inside an application's windows,
    never deep."""
    if depth > 12:
        return
    try:
        if accessible.get_role() == Atspi.Role.DOCUMENT_WEB and accessible.get_name() == title:
            found.append(accessible)
            return
        for i in range(accessible.get_child_count()):
            child = accessible.get_child_at_index(i)
            if child:
                find_documents(child, title, found, depth + 1)
    except GLib.Error:
        pass  # an object gone while the tree was read


def walk(accessible, depth, nodes):
    nodes.append(node_of(accessible, depth))
    for i in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(i)
        if child:
            walk(child, depth + 1, nodes)


def page(title):
    """The document shown (a tab in the background, or one being closed,
    is not), as its objects."""
    desktop = Atspi.get_desktop(0)
    applications = [desktop.get_child_at_index(i) for i in range(desktop.get_child_count())]
    for application in applications:
        documents = []
        if application:
            find_documents(application, title, documents)
        shown = [d for d in documents if d.get_state_set().contains(Atspi.StateType.SHOWING)]
        if shown:
            nodes = []
            walk(shown[0], 0, nodes)
            return {'application': application.get_name(), 'nodes': nodes}
    return {'nodes': None, 'applications': [a.get_name() for a in applications if a]}


events = []


focus = {}


def on_focus(event):
    """The object that last gained the focus, as a screen reader follows it."""
    if not event.detail1:
        return
    try:
        focus.clear()
        focus.update({'role': event.source.get_role_name(), 'name': event.source.get_name()})
    except GLib.Error:
        pass


def on_event(event):
    if event.type.startswith('object:state-changed:focused'):
        on_focus(event)
        return
    try:
        attributes = event.source.get_attributes() or {}
    except GLib.Error:
        return
    if 'container-live' not in attributes:
        return
    data = event.any_data
    events.append({
        'type': event.type, 'detail1': event.detail1, 'detail2': event.detail2,
        'text': data if isinstance(data, str) else None,
        'id': attributes.get('id', ''), 'role': event.source.get_role_name(),
    })


def answer(request):
    if request['op'] == 'page':
        return page(request['title'])
    if request['op'] == 'applications':
        desktop = Atspi.get_desktop(0)
        children = [desktop.get_child_at_index(i) for i in range(desktop.get_child_count())]
        return {'applications': [a.get_name() for a in children if a]}
    if request['op'] == 'focus':
        return {'focus': dict(focus)}
    if request['op'] == 'events':
        taken = events[:]
        events.clear()
        return {'events': taken}
    return {'error': f"no op {request['op']}"}


pending = b''


def on_input(fd, condition):
    global pending
    chunk = os.read(fd, 65536)
    if not chunk:
        loop.quit()
        return False
    pending += chunk
    while b'\n' in pending:
        line, pending = pending.split(b'\n', 1)
        try:
            reply = answer(json.loads(line))
        except Exception as error:  # the test shows it; the reader goes on
            reply = {'error': repr(error)}
        sys.stdout.write(json.dumps(reply) + '\n')
        sys.stdout.flush()
    return True


def announce_screen_reader():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync('org.a11y.Bus', '/org/a11y/bus', 'org.freedesktop.DBus.Properties', 'Set',
                  GLib.Variant('(ssv)', ('org.a11y.Status', 'ScreenReaderEnabled', GLib.Variant('b', True))),
                  None, Gio.DBusCallFlags.NONE, 5000, None)


announce_screen_reader()
listener = Atspi.EventListener.new(on_event)
for kind in ('object:text-changed:insert', 'object:text-changed:delete', 'object:announcement',
             'object:children-changed:add', 'object:state-changed:focused'):
    listener.register(kind)
loop = GLib.MainLoop()
GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, on_input)
sys.stdout.write(json.dumps({'ready': True}) + '\n')
sys.stdout.flush()
loop.run()
