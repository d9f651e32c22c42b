import { describe, expect, it } from "vitest";

import { groupBy } from "./groupBy";

describe("groupBy", () => {
  it("keeps the keys in order of first appearance and each group in item order", () => {
    const refs = [
      { accountId: "b", emailId: "1" },
      { accountId: "a", emailId: "2" },
      { accountId: "b", emailId: "3" },
    ];
    const groups = groupBy(
      refs,
      (ref) => ref.accountId,
      (ref) => ref.emailId,
    );
    expect([...groups]).toEqual([
      ["b", ["1", "3"]],
      ["a", ["2"]],
    ]);
  });

  it("leaves out items without a key", () => {
    const accountOf = new Map([["x", "acct"]]);
    expect([
      ...groupBy(
        ["x", "unknown", "x"],
        (id) => accountOf.get(id),
        (id) => id,
      ),
    ]).toEqual([["acct", ["x", "x"]]]);
  });
});
