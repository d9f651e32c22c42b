export { chunked, distinct, placeholders, repeated, rowPlaceholders } from "@corvanta/core/utils/sqlLists";
