import { describe, expect, it } from "vitest";

import { utf8Encode } from "../utils/utf8";
import { isCalendarRsvpReplyEmail, type CalendarReplyProbe } from "./calendarReply";

const ics = (contentType: string, filename = "invite.ics", body?: string) => ({
  contentType,
  filename,
  ...(body !== undefined && { data: utf8Encode(body) }),
});

const probe = (change: Partial<CalendarReplyProbe>): CalendarReplyProbe => ({
  subject: "Lunch",
  attachments: [],
  bodyText: "see you",
  ...change,
});

describe("isCalendarRsvpReplyEmail", () => {
  it.each<[string, Partial<CalendarReplyProbe>, boolean]>([
    ["a reply method in the content type", { attachments: [ics('text/calendar; method = "REPLY"')] }, true],
    ["a reply method spelled tightly", { attachments: [ics("application/ics;method=reply")] }, true],
    ["a request method", { attachments: [ics("text/calendar; method=REQUEST")] }, false],
    [
      "a reply line in the bytes",
      { attachments: [ics("text/calendar", "x.ics", "BEGIN:VCALENDAR\r\nmethod:reply\r\nEND:VCALENDAR")] },
      true,
    ],
    [
      "a reply line in a named octet stream",
      { attachments: [ics("application/octet-stream", "Invite.ICS", "METHOD:REPLY\n")] },
      true,
    ],
    [
      "a reply line in an octet stream without the name",
      { attachments: [ics("application/octet-stream", "x.bin", "METHOD:REPLY")] },
      false,
    ],
    [
      "a reply line in a non-calendar part",
      { attachments: [ics("text/plain", "x.txt", "METHOD:REPLY")] },
      false,
    ],
    [
      "a reply word inside another line",
      { attachments: [ics("text/calendar", "x.ics", "DESCRIPTION:METHOD:REPLY later")] },
      false,
    ],
    [
      "an Accepted subject with a calendar part",
      { subject: "Accepted: Lunch", attachments: [ics("text/calendar")] },
      true,
    ],
    [
      "a Tentatively Accepted subject with a counted attachment",
      { subject: "  tentatively accepted: Lunch", attachmentCount: 1 },
      true,
    ],
    [
      "a Declined subject with nothing in it",
      { subject: "Declined: Lunch", bodyText: " ", bodyHtml: "", preview: "" },
      true,
    ],
    ["a Tentative subject with a note", { subject: "Tentative: Lunch", bodyText: "maybe" }, false],
    ["a subject without the space", { subject: "Accepted:Lunch", attachmentCount: 1 }, false],
    [
      "a subject that only begins with the word",
      { subject: "Accepted offer: Lunch", attachmentCount: 1 },
      false,
    ],
    ["an ordinary message", {}, false],
  ])("%s → %s", (_case, change, expected) => {
    expect(isCalendarRsvpReplyEmail(probe(change))).toBe(expected);
  });
});
