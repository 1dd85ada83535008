#!/usr/bin/env python3
"""Writes the hostile PAD files the README's measurements use into a folder: nested-140k.xml,
entity-64k.xml, nested-2m.xml, entity-2m.xml, attributes-2m.xml, long-value-2m.xml,
many-tags-2m.xml, namespaces-2m.xml and fields-2m.xml.

Usage: bench/make-hostile-pads.py FOLDER
"""
import pathlib
import sys

CAP = 2_000_000


def nested(size):
    # Elements inside elements, as deep as the size allows.
    head, tail = "<XML_DIZ_INFO>", "</XML_DIZ_INFO>"
    depth = (size - len(head) - len(tail)) // len("<a></a>")
    return head + "<a>" * depth + "</a>" * depth + tail


def entity(size):
    # One internal entity of 4000 characters, referred to as often as the size allows.
    head = '<!DOCTYPE XML_DIZ_INFO [<!ENTITY e "' + "x" * 4000 + '">]><XML_DIZ_INFO><a>'
    tail = "</a></XML_DIZ_INFO>"
    return head + "&e;" * ((size - len(head) - len(tail)) // 3) + tail


def attributes(size):
    # One tag with as many distinct attributes as the size allows.
    parts, used = ["<XML_DIZ_INFO"], len("<XML_DIZ_INFO></XML_DIZ_INFO>")
    i = 0
    while True:
        attribute = ' a%x=""' % i
        if used + len(attribute) > size:
            break
        parts.append(attribute)
        used += len(attribute)
        i += 1
    return "".join(parts) + "></XML_DIZ_INFO>"


def long_value(size):
    # One attribute whose value fills the file.
    head, tail = '<XML_DIZ_INFO a="', '"></XML_DIZ_INFO>'
    return head + "x" * (size - len(head) - len(tail)) + tail


def many_tags(size):
    # Empty elements, each with the 256 attributes a tag may have.
    tag = "<a" + "".join(' b%x=""' % i for i in range(256)) + "/>"
    head, tail = "<XML_DIZ_INFO>", "</XML_DIZ_INFO>"
    return head + tag * ((size - len(head) - len(tail)) // len(tag)) + tail


def namespaces(size):
    # 98 nested elements that declare 256 namespace prefixes each, then 49 000 empty elements
    # inside them.
    opens = ["<n" + "".join(' xmlns:p%x="u"' % (256 * d + i) for i in range(256)) + ">" for d in range(98)]
    return "<XML_DIZ_INFO>" + "".join(opens) + "<b/>" * 49000 + "</n>" * 98 + "</XML_DIZ_INFO>"


def fields(size):
    # 49 000 fields with distinct paths of 255 characters, the rest of the file one field's text.
    name = "n" * 250
    head, tail = "<XML_DIZ_INFO><" + name + ">", "</" + name + "></XML_DIZ_INFO>"
    body = "".join("<b%x>x</b%x>" % (i, i) for i in range(49000))
    text = "y" * (size - len(head) - len(body) - len("<z></z>") - len(tail))
    return head + body + "<z>" + text + "</z>" + tail


def main():
    folder = pathlib.Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    files = {
        "nested-140k.xml": nested(140_000),
        "entity-64k.xml": entity(64_000),
        "nested-2m.xml": nested(CAP),
        "entity-2m.xml": entity(CAP),
        "attributes-2m.xml": attributes(CAP),
        "long-value-2m.xml": long_value(CAP),
        "many-tags-2m.xml": many_tags(CAP),
        "namespaces-2m.xml": namespaces(CAP),
        "fields-2m.xml": fields(CAP),
    }
    for name, text in files.items():
        (folder / name).write_text(text, encoding="ascii")


if __name__ == "__main__":
    main()
