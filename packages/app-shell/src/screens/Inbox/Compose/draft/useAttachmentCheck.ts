import { useEffect, useState } from "react";

import { checkAttachment, type AttachmentCheckResult } from "./attachmentCheck";

const SETTLE_MS = 500;
const NONE: AttachmentCheckResult = { shouldRemind: false, matches: [] };

/** The attachment check of the body, recomputed once typing has paused for half a second. */
export function useAttachmentCheck(input: {
  plainBody: string;
  locale: string;
  hasAttachments: boolean;
}): AttachmentCheckResult {
  const [result, setResult] = useState(NONE);
  const { plainBody, locale, hasAttachments } = input;
  useEffect(() => {
    const timer = setTimeout(
      () => setResult(checkAttachment({ plainBody, locale, hasAttachments })),
      SETTLE_MS,
    );
    return () => clearTimeout(timer);
  }, [plainBody, locale, hasAttachments]);
  return result;
}
