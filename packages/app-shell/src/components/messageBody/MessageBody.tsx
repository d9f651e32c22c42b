import { useMemo } from "react";

import type { Email } from "@corvanta/core/models/email";
import { EmailHtmlBody } from "@corvanta/ui/html";

import { emailRowToEmail } from "../../hooks/mailRows";
import type { SelectedEmail } from "../../hooks/useSelectedThread";

/** The message model the body renders: the envelope with its stored body and attachments. */
export function selectedEmailToEmail(selected: SelectedEmail): Email {
  return {
    ...emailRowToEmail(selected),
    bodyText: selected.body?.bodyText ?? "",
    bodyHtml: selected.body?.bodyHtml ?? "",
    attachments: selected.attachments.map((row) => ({
      id: row.id,
      filename: row.filename,
      contentType: row.contentType,
      size: row.size,
      inline: row.inline,
      contentId: row.contentId,
      blobRef: row.blobRef,
    })),
  };
}

/** One message's body in the reading pane; needs a `MessageBodyProvider` above it. */
export function MessageBody({ email, loading }: { email: SelectedEmail; loading: boolean }) {
  const model = useMemo(() => selectedEmailToEmail(email), [email]);
  return <EmailHtmlBody email={model} bodyLoading={loading} />;
}
