"""Edits values of a scene file in place, leaving every other byte of it as it was.

Other people edit the same scene file at the same time, so the levels' positions are written into
it value by value rather than by writing the file again: a small JSON reader keeps where each value
lies in the text, and an edit replaces just that text (or adds the member after the object's name).
"""
import json


class Value:
    def __init__(self, start, end, kind, content):
        self.start, self.end, self.kind, self.content = start, end, kind, content


class Reader:
    def __init__(self, text):
        self.text = text
        self.at = 0

    def space(self):
        while self.at < len(self.text) and self.text[self.at] in " \t\r\n":
            self.at += 1

    def value(self):
        self.space()
        start = self.at
        c = self.text[self.at]
        if c == "{":
            self.at += 1
            members = {}
            order = []
            self.space()
            if self.text[self.at] == "}":
                self.at += 1
                return Value(start, self.at, "object", (members, order))
            while True:
                key = self.value()
                self.space()
                assert self.text[self.at] == ":", "expected : at %d" % self.at
                self.at += 1
                item = self.value()
                members[key.content] = (key, item)
                order.append(key.content)
                self.space()
                if self.text[self.at] == ",":
                    self.at += 1
                    continue
                assert self.text[self.at] == "}", "expected } at %d" % self.at
                self.at += 1
                return Value(start, self.at, "object", (members, order))
        if c == "[":
            self.at += 1
            items = []
            self.space()
            if self.text[self.at] == "]":
                self.at += 1
                return Value(start, self.at, "array", items)
            while True:
                items.append(self.value())
                self.space()
                if self.text[self.at] == ",":
                    self.at += 1
                    continue
                assert self.text[self.at] == "]", "expected ] at %d" % self.at
                self.at += 1
                return Value(start, self.at, "array", items)
        decoder = json.JSONDecoder()
        content, end = decoder.raw_decode(self.text, self.at)
        self.at = end
        return Value(start, end, "scalar", content)


def number(v):
    v = round(float(v), 3)
    if v == 0:
        return "0"
    return str(int(v)) if v == int(v) else repr(v)


def vector(values):
    return "[" + ", ".join(number(v) for v in values) + "]"


class SceneFile:
    def __init__(self, text):
        self.text = text
        self.edits = []  # (start, end, replacement)
        self.root = Reader(text).value()

    def find(self, path):
        """The object at a path of names ("Level3/Content/Checkpoint0"), or None."""
        members, _ = self.root.content
        objects = members["objects"][1].content
        found = None
        for name in path.split("/"):
            found = None
            for entry in objects:
                entry_members = entry.content[0]
                if "name" in entry_members and entry_members["name"][1].content == name:
                    found = entry
                    break
            if found is None:
                return None
            children = found.content[0].get("children")
            objects = children[1].content if children else []
        return found

    def set_member(self, entry, key, text):
        members, _ = entry.content
        if key in members:
            value = members[key][1]
            if self.text[value.start:value.end] != text:
                self.edits.append((value.start, value.end, text))
            return
        # After the object's name, or a component's type.
        name_key, name_value = members["name"] if "name" in members else members["type"]
        line_start = self.text.rfind("\n", 0, name_key.start) + 1
        before = self.text[line_start:name_key.start]
        if before.strip() == "":
            insertion = ",\n" + before + '"%s": %s' % (key, text)
        else:
            insertion = ', "%s": %s' % (key, text)
        self.edits.append((name_value.end, name_value.end, insertion))

    def component(self, entry, type_name):
        members, _ = entry.content
        if "components" not in members:
            return None
        for component in members["components"][1].content:
            if component.content[0]["type"][1].content == type_name:
                return component
        return None

    def result(self):
        text = self.text
        for start, end, replacement in sorted(self.edits, reverse=True):
            text = text[:start] + replacement + text[end:]
        return text
