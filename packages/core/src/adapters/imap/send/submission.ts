import type { TcpTransportFactory } from "../../../platform/nativeTcpTransport";
import { SmtpClient } from "../../smtp";
import { missingCredentialsError } from "../connection";
import type { ImapSmtpOptions } from "../adapter";
import { mapSubmissionError } from "./submissionError";

export interface Submission {
  envelopeFrom: string;
  envelopeTo: string[];
  raw: string;
}

/**
 * One SMTP session for one message: connect, log in, send, and always quit;
 * a failure comes back through the submission error mapping.
 */
export async function submitOverSmtp(
  smtp: ImapSmtpOptions | undefined,
  fallbackTransport: TcpTransportFactory,
  submission: Submission,
): Promise<void> {
  if (!smtp) throw new Error("SMTP not configured");
  if (smtp.pass === "") throw missingCredentialsError();
  const client = new SmtpClient((smtp.createTransport ?? fallbackTransport)());
  try {
    await client.connect(smtp.host, smtp.port, smtp.security ?? "implicit");
    await client.auth({ user: smtp.user, pass: smtp.pass });
    await client.send(submission);
  } catch (error) {
    throw mapSubmissionError(error, smtp.host, submission.envelopeFrom);
  } finally {
    await client.quit();
  }
}
