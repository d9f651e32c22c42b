/** Every failure of the SMTP client; `code` is the server's reply code when a reply caused it. */
export class SmtpError extends Error {
  readonly code?: number;

  constructor(message: string, code?: number) {
    super(message);
    this.name = "SmtpError";
    if (code !== undefined) this.code = code;
  }
}
