#!/usr/bin/python3
"""Parses a message stored by smtppeer.py with Python's email package and
prints what a reader of the mail would see as one JSON object: the decoded
From, To and Subject, the body text and its character set, and each
attachment's file name and bytes (hex)."""
import email
import email.policy
import json
import sys


def main():
    with open(sys.argv[1], "rb") as source:
        message = email.message_from_binary_file(source, policy=email.policy.default)
    body = message.get_body(preferencelist=("plain",))
    result = {
        "from": str(message["From"]),
        "to": str(message["To"]),
        "subject": str(message["Subject"]),
        "mailer": str(message["X-Mailer"]),
        "has_date": message["Date"] is not None,
        "multipart": message.is_multipart(),
        "body": body.get_content() if body is not None else None,
        "charset": body.get_content_charset() if body is not None else None,
        "attachments": [
            {"name": part.get_filename(), "hex": part.get_payload(decode=True).hex()}
            for part in message.iter_attachments()
        ],
        "defects": [str(d) for d in message.defects],
    }
    print(json.dumps(result))


if __name__ == "__main__":
    main()
