#!/usr/bin/env python3
"""Reads the messages the View Folder e-mails dialog saved with Python's
email package: each file of manifest.txt (file, subject, sender) parses, has
that Subject and From, and has line ends without carriage returns.

    eml_check.py FOLDER
"""
import email
import email.policy
import os
import sys

folder = sys.argv[1]
bad = 0
lines = open(os.path.join(folder, 'manifest.txt'), encoding='cp1252').read().splitlines()
for line in lines:
    name, subject, sender = line.split('\t')
    data = open(os.path.join(folder, name), 'rb').read()
    message = email.message_from_bytes(data, policy=email.policy.default)
    if b'\r' in data:
        print('FAIL: %s has carriage returns' % name)
        bad += 1
    if message['Subject'] != subject:
        print('FAIL: %s: Subject %r, not %r' % (name, message['Subject'], subject))
        bad += 1
    if message['From'] != sender:
        print('FAIL: %s: From %r, not %r' % (name, message['From'], sender))
        bad += 1
    if not message.get_content().strip():
        print('FAIL: %s has no body' % name)
        bad += 1
print('checked %d messages' % len(lines))
sys.exit(1 if bad else 0)
