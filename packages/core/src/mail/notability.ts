import type { Email } from "../models/email";

export interface NotabilityContext {
  /** The account's own address. */
  accountEmail: string;
  /** Lower-cased contact addresses of the account; may be empty. */
  contactEmails: ReadonlySet<string>;
}

export const MAX_NOTABILITY = 25;
const FROM_SELF = 10;
const FROM_CONTACT = 10;
const STARRED = 3;
const ADDRESSED_TO_SELF = 2;

type Scored = Pick<Email, "from" | "to" | "cc" | "isStarred">;

/**
 * The scorer of one account: its own address is normalised once, so a
 * batch of thousands of envelopes pays for it once.
 */
export function notabilityScorer(ctx: NotabilityContext): (email: Scored) => number {
  const self = ctx.accountEmail.trim().toLowerCase();
  // An empty address is unknown, never a match.
  const isSelf = (address: string) => self !== "" && address.trim().toLowerCase() === self;
  const addressesSelf = (list: Scored["to"]) => list.some((recipient) => isSelf(recipient.email));
  return (email) => {
    const sender = email.from.email.trim().toLowerCase();
    let score = 0;
    if (isSelf(sender)) score += FROM_SELF;
    if (sender !== "" && ctx.contactEmails.has(sender)) score += FROM_CONTACT;
    if (email.isStarred) score += STARRED;
    if (addressesSelf(email.to) || addressesSelf(email.cc)) score += ADDRESSED_TO_SELF;
    return Math.min(score, MAX_NOTABILITY);
  };
}

/** A small additive weight that lifts mail from people the user knows in search results. */
export function computeNotability(email: Scored, ctx: NotabilityContext): number {
  return notabilityScorer(ctx)(email);
}
