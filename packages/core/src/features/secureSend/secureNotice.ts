const ESCAPES: Readonly<Record<string, string>> = {
  "&": "&amp;",
  "<": "&lt;",
  ">": "&gt;",
  '"': "&quot;",
  "'": "&#39;",
};

const escapeHtml = (text: string) => text.replace(/[&<>"']/g, (char) => ESCAPES[char] ?? char);

export interface SecureNoticeInput {
  senderName: string;
  hint?: string | undefined;
  url: string;
}

/** The message a recipient gets in place of the secure one: who sent it, the link, the hint. No images, no tracking. */
export function buildSecureNotice({ senderName, hint, url }: SecureNoticeInput): {
  html: string;
  text: string;
} {
  if (!url.startsWith("https://")) throw new Error(`buildSecureNotice: unexpected non-https url: ${url}`);
  const shownHint = hint?.trim() ? hint : null;
  const opening = " has sent you a password-protected message via Corvanta Secure Send.";
  const footer = (name: string) =>
    `You received this because ${name} sent you a password-protected message. Open the link above and enter the password ${name} shared with you to read it.`;
  const name = escapeHtml(senderName);
  const link = escapeHtml(url);
  const html =
    `<div style="font-family:-apple-system,Segoe UI,Roboto,Helvetica,Arial,sans-serif;font-size:15px;line-height:1.5;color:#222">` +
    `<p>${name}${opening}</p>` +
    `<p><a href="${link}" style="color:#1a56db">${link}</a></p>` +
    (shownHint ? `<p style="color:#555">Hint: ${escapeHtml(shownHint)}</p>` : "") +
    `<p style="color:#888;font-size:13px">${footer(name)}</p>` +
    `</div>`;
  const text = [
    `${senderName}${opening}`,
    url,
    ...(shownHint ? [`Hint: ${shownHint}`] : []),
    footer(senderName),
  ].join("\n\n");
  return { html, text };
}
