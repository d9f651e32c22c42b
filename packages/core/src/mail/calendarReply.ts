import { utf8Decode } from "../utils/utf8";

export interface CalendarProbeAttachment {
  contentType: string;
  filename: string;
  data?: Uint8Array;
}

export interface CalendarReplyProbe {
  subject: string;
  attachments: CalendarProbeAttachment[];
  bodyText?: string;
  bodyHtml?: string;
  preview?: string;
  attachmentCount?: number | null;
}

const REPLY_METHOD_PARAM = /method\s*=\s*"?reply/i;
const REPLY_METHOD_LINE = /^METHOD:REPLY\s*$/im;
const RSVP_SUBJECT = /^(?:Accepted|Declined|Tentatively Accepted|Tentative):\s/i;

function isCalendarPart(part: CalendarProbeAttachment): boolean {
  const type = part.contentType.toLowerCase();
  if (type.startsWith("text/calendar") || type.startsWith("application/ics")) return true;
  return (
    type.split(";")[0]?.trim() === "application/octet-stream" && part.filename.toLowerCase().endsWith(".ics")
  );
}

function isReplyPart(part: CalendarProbeAttachment): boolean {
  return (
    REPLY_METHOD_PARAM.test(part.contentType) ||
    (part.data !== undefined && REPLY_METHOD_LINE.test(utf8Decode(part.data)))
  );
}

function isBlank(text: string | undefined): boolean {
  return (text ?? "").trim() === "";
}

/** An automatic answer to an invitation; thread views hide these. */
export function isCalendarRsvpReplyEmail(probe: CalendarReplyProbe): boolean {
  const calendarParts = probe.attachments.filter(isCalendarPart);
  if (calendarParts.some(isReplyPart)) return true;
  if (!RSVP_SUBJECT.test(probe.subject.trim())) return false;
  if (calendarParts.length > 0 || (probe.attachmentCount ?? 0) > 0) return true;
  return isBlank(probe.bodyText) && isBlank(probe.bodyHtml) && isBlank(probe.preview);
}
