const FORWARD_PREFIX = /^\s*(?:fwd?|wg|tr|rv|enc|vs|vb|doorst)\s*:/i;

/** Whether a subject names a forward; only its first prefix counts ("Re: Fwd:" is a reply). */
export function isForwardSubject(subject: string): boolean {
  return FORWARD_PREFIX.test(subject);
}
